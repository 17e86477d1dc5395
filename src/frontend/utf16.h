// UTF-8 to UTF-16 and back, for the wide interfaces of Windows (built
// only for Windows: utf16_windows.cpp).
#pragma once

#include <string>
#include <string_view>

namespace tavox {

// Invalid UTF-8 gives an empty text.
std::wstring utf16(std::string_view text);
std::string utf8(std::wstring_view text);

}  // namespace tavox
