// The 24-character date of a page header, "Www Mmm dd hh:mm:ss yyyy", in
// local time with English names whatever the locale.
#pragma once

#include <ctime>
#include <string>

namespace tavox {

std::string dateText(std::time_t when);

}  // namespace tavox
