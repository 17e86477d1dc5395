// A display line built from bytes, for the kanji tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "decoding/decoding.h"

namespace tavox::test {

using Line = std::array<std::uint8_t, kDisplayTextBytes>;

inline Line lineOf(const std::string& bytes) {
  Line line{};
  for (std::size_t i = 0; i < bytes.size(); ++i) line[i] = static_cast<std::uint8_t>(bytes[i]);
  return line;
}

}  // namespace tavox::test
