// UTF-8 three-byte sequences checked a word at a time, for the scans that
// take Japanese text: the UTF-8 reader and the judgement of a source's code.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tavox::utf8 {

// The four bytes at p as one number, the first one lowest.
inline std::uint32_t fourBytes(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  } else {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
}

// True when the lowest three bytes of w (as fourBytes gives them) are a
// lead byte E0..EF and two continuation bytes: one comparison for all three.
// Overlong forms (E0 80..9F) and surrogates (ED A0..BF) pass; callers that
// care tell them apart.
constexpr bool isThreeByteForm(std::uint32_t w) { return (w & 0xC0C0F0u) == 0x8080E0u; }

}  // namespace tavox::utf8
