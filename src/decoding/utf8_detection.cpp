#include "decoding/utf8_detection.h"

#include <cstring>

#include "decoding/utf8_words.h"

namespace tavox {

namespace {

constexpr bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// True when none of the eight bytes has its top bit set or is a byte 26.
inline bool plainWord(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t x = word ^ (kOnes * 26);
  return ((word | ((x - kOnes) & ~x)) & kHigh) == 0;
}

}  // namespace

bool looksLikeUtf8(const std::uint8_t* bytes, std::size_t size, bool wholeSource) {
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return true;
  bool multiByte = false;
  std::size_t k = 0;
  while (k < size) {
    if (k + 8 <= size && plainWord(bytes + k)) {
      k += 8;
      continue;
    }
    // Three-byte sequences one after another, the usual Japanese text: a
    // lead E1..EC or EE..EF (neither the overlong forms of E0 nor the
    // surrogates of ED can follow) and two continuations, one word each.
    for (std::uint32_t w; k + 4 <= size && utf8::isThreeByteForm(w = utf8::fourBytes(bytes + k)) &&
                          (w & 0x0Fu) != 0x0 && (w & 0x0Fu) != 0xD;
         k += 3) {
      multiByte = true;
    }
    if (k >= size) break;
    const std::uint8_t b = bytes[k];
    if (b == 26) break;
    if (b < 0x80) {
      ++k;
      continue;
    }
    std::size_t length;
    std::uint8_t low = 0x80;  // the range of the second byte, narrowed for
    std::uint8_t high = 0xBF; // overlong forms, surrogates and beyond U+10FFFF
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    for (std::size_t j = 1; j < length; ++j) {
      if (k + j >= size) return multiByte && !wholeSource;  // cut by the end of the span
      const std::uint8_t c = bytes[k + j];
      if (j == 1 ? (c < low || c > high) : !isContinuation(c)) return false;
    }
    multiByte = true;
    k += length;
  }
  return multiByte;
}

}  // namespace tavox
