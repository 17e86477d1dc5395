// Byte scans that take a block of bytes at a time: the hot loops of the
// formatter. Each has two forms, one with SSE2 and a portable one (a word of
// eight bytes, or a byte, at a time), chosen when compiled; both give the
// same answers, which tests/base/byte_scan_test.cpp holds to a byte-at-a-time
// reference in either build.
//
// A scan may read a whole block past what it reports: every caller's buffer
// has that slack after its last byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavox::scan {

namespace detail {
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
inline std::uint64_t loadWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}
#if defined(__SSE2__)
inline __m128i load16(const std::uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }
inline unsigned mask16(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
// 0xFF where a byte lies in 0x20..0x7E (signed: 0x80 and above are negative).
inline __m128i printable16(__m128i v) {
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
}
// 0xFF where a byte is "(" or ")": they differ only in the lowest bit.
inline __m128i parenthesis16(__m128i v) {
  return _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8('('));
}
#endif
}  // namespace detail

// ---- A display line's text --------------------------------------------------
// The bytes that need more than a copy into a PostScript string: "(", ")",
// "\", a form feed, NUL (the terminator) and 0x80 and above.
constexpr bool needsTextAttention(std::uint8_t b) {
  return b == '(' || b == ')' || b == '\\' || b == '\f' || b == 0 || b >= 0x80;
}

#if defined(__SSE2__)
constexpr int kTextBlock = 16;
#else
constexpr int kTextBlock = 8;
#endif

// The offset of the first such byte among the kTextBlock bytes at `bytes`,
// or kTextBlock when there is none.
inline int firstTextAttention(const std::uint8_t* bytes) {
#if defined(__SSE2__)
  using namespace detail;
  const __m128i v = load16(bytes);
  const __m128i special = _mm_or_si128(_mm_or_si128(parenthesis16(v), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\f')), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
  // movemask takes the top bit of every byte: the special ones, and every byte of 0x80 and above.
  const unsigned mask = mask16(_mm_or_si128(special, v));
  return mask == 0 ? kTextBlock : std::countr_zero(mask);
#else
  using namespace detail;
  const std::uint64_t word = loadWord(bytes);
  // Zero-byte tests may give false alarms above a true one; only the lowest bit is used.
  auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t mask = (word & kHigh) | zeroBytes(word) | zeroBytes(word ^ (kOnes * '\f')) |
                             zeroBytes((word & (kOnes * 0xFE)) ^ (kOnes * '(')) | zeroBytes(word ^ (kOnes * '\\'));
  return mask == 0 ? kTextBlock : std::countr_zero(mask) >> 3;
#endif
}

// The offset of the first byte that is not a blank among the kTextBlock
// bytes at `bytes`, or kTextBlock when all are blanks.
inline int firstNonBlank(const std::uint8_t* bytes) {
#if defined(__SSE2__)
  using namespace detail;
  const unsigned others = ~mask16(_mm_cmpeq_epi8(load16(bytes), _mm_set1_epi8(' '))) & 0xFFFFu;
  return others == 0 ? kTextBlock : std::countr_zero(others);
#else
  using namespace detail;
  const std::uint64_t others = loadWord(bytes) ^ (kOnes * ' ');
  return others == 0 ? kTextBlock : std::countr_zero(others) >> 3;
#endif
}

// ---- Plain source lines -----------------------------------------------------
// The bytes of a plain line that need more than a copy: every control byte
// (the tab and the line end among them), DEL and above, "(", ")" and "\".
constexpr bool needsPlainAttention(std::uint8_t b) {
  return b < 0x20 || b >= 0x7F || b == '(' || b == ')' || b == '\\';
}

#if defined(__SSE2__)
// Two registers at a time: most lines end within one such block.
constexpr int kPlainBlock = 32;
using PlainMarks = unsigned;
#else
constexpr int kPlainBlock = 8;
using PlainMarks = std::uint64_t;
#endif

// Marks each such byte among the kPlainBlock bytes at `bytes`; firstMarked
// gives the offset of the lowest mark, and clearing the lowest mark
// (marks &= marks - 1) leaves the others exact.
inline PlainMarks plainAttention(const std::uint8_t* bytes) {
  using namespace detail;
#if defined(__SSE2__)
  auto half = [](const std::uint8_t* at) {
    const __m128i v = load16(at);
    const __m128i escaped = _mm_or_si128(parenthesis16(v), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    return (~mask16(printable16(v)) | mask16(escaped)) & 0xFFFFu;
  };
  return half(bytes) | half(bytes + 16) << 16;
#else
  // Each test is exact for every byte: no carry crosses from one byte into the next.
  const std::uint64_t word = loadWord(bytes);
  const std::uint64_t low = word & kLow7;
  auto zeroBytes = [&](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  const std::uint64_t control = ~((low + kOnes * 0x60) | word) & ~kLow7;
  const std::uint64_t deleteOrAbove = ((low + kOnes) | word) & ~kLow7;
  return control | deleteOrAbove | zeroBytes((word & (kOnes * 0xFE)) ^ (kOnes * '(')) | zeroBytes(word ^ (kOnes * '\\'));
#endif
}

inline int firstMarked(PlainMarks marks) {
#if defined(__SSE2__)
  return std::countr_zero(marks);
#else
  return std::countr_zero(marks) >> 3;
#endif
}

// Copies a block of kPlainBlock bytes.
inline void copyPlainBlock(const std::uint8_t* from, char* to) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), detail::load16(from));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), detail::load16(from + 16));
#else
  std::memcpy(to, from, 8);
#endif
}

// How many line feeds, up to atMost, stand among the `available` bytes at
// `bytes` before the first byte that is not printable ASCII, a tab, a
// carriage return or a line feed. Reads no byte past `available`.
inline int lineFeedsBeforeOther(const std::uint8_t* bytes, std::size_t available, int atMost) {
  int ends = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  using namespace detail;
  for (; k + 16 <= available; k += 16) {
    const __m128i v = load16(bytes + k);
    const __m128i lineFeed = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    const __m128i allowed = _mm_or_si128(_mm_or_si128(printable16(v), lineFeed),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    const unsigned other = ~mask16(allowed) & 0xFFFFu;
    unsigned feeds = mask16(lineFeed);
    if (other != 0) feeds &= (1u << std::countr_zero(other)) - 1;
    // One or two at most in sixteen bytes of text.
    for (; feeds != 0; feeds &= feeds - 1) ++ends;
    if (ends >= atMost) return atMost;
    if (other != 0) return ends;
  }
#endif
  for (; k < available && ends < atMost; ++k) {
    const std::uint8_t b = bytes[k];
    if (b == '\n') {
      ++ends;
    } else if ((b < 0x20 || b >= 0x7F) && b != '\t' && b != '\r') {
      break;
    }
  }
  return ends < atMost ? ends : atMost;
}

// ---- Plain runs of the display line readers ----------------------------------
// True when all eight bytes of the word lie in 0x20..0x7E.
inline bool allPrintable(std::uint64_t word) {
  using detail::kHigh;
  using detail::kOnes;
  const std::uint64_t below = (word - kOnes * 0x20) & ~word;  // a byte under 0x20
  const std::uint64_t above = (word + kOnes * 0x01) | word;   // a byte of 0x7F or more
  return ((below | above) & kHigh) == 0;
}

// Copies the run of bytes in 0x20..0x7E that begins at `bytes`, at most n of
// them, to `text`, and returns its length. Bytes after the run, up to a
// block of 16 but never past n, may be stored too; the reader overwrites
// them or they lie beyond its terminator.
inline std::size_t copyPrintableRun(const std::uint8_t* bytes, std::size_t n, std::uint8_t* text) {
  std::size_t k = 0;
#if defined(__SSE2__)
  using namespace detail;
  while (k + 16 <= n) {
    const __m128i v = load16(bytes + k);
    const unsigned other = ~mask16(printable16(v)) & 0xFFFFu;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + k), v);
    if (other != 0) return k + static_cast<std::size_t>(std::countr_zero(other));
    k += 16;
  }
#endif
  for (std::uint64_t word; k + 8 <= n; k += 8) {
    std::memcpy(&word, bytes + k, 8);
    if (!allPrintable(word)) break;
    std::memcpy(text + k, &word, 8);
  }
  while (k < n && bytes[k] >= 0x20 && bytes[k] < 0x7F) {
    text[k] = bytes[k];
    ++k;
  }
  return k;
}

// ---- Kanji runs: EUC pairs in a display line ------------------------------------
// The length of the run of pairs at `run`: pairs whose first byte is 0x80
// or above and whose second is not the terminator. Sets `unusual` when a
// pair in it begins with 0xAC (row 12) or holds 0x80 (a NUL once made
// 7-bit). Reads up to 16 bytes past the terminator's pair.
inline int scanPairs(const std::uint8_t* run, bool& unusual) {
#if defined(__SSE2__)
  using namespace detail;
  const __m128i nul = _mm_setzero_si128();
  const __m128i row12First = _mm_set1_epi8(static_cast<char>(0xAC));
  const __m128i nulWhenLow = _mm_set1_epi8(static_cast<char>(0x80));
  for (int p = 0;; p += 16) {
    const __m128i v = load16(run + p);
    const unsigned high = mask16(v);
    const unsigned nuls = mask16(_mm_cmpeq_epi8(v, nul));
    const unsigned row12s = mask16(_mm_cmpeq_epi8(v, row12First)) & 0x5555u;
    const unsigned eighties = mask16(_mm_cmpeq_epi8(v, nulWhenLow));
    // At each first byte's place: a first byte that is not high, or a
    // second byte that is the terminator.
    const unsigned ends = (~high | nuls >> 1) & 0x5555u;
    const unsigned inRun = ends == 0 ? 0xFFFFu : (1u << std::countr_zero(ends)) - 1;
    if (((row12s | eighties) & inRun) != 0) unusual = true;
    if (ends != 0) return p + std::countr_zero(ends);
  }
#else
  int p = 0;
  for (; run[p] >= 0x80 && run[p + 1] != 0; p += 2) {
    if (run[p] == 0xAC || run[p] == 0x80 || run[p + 1] == 0x80) unusual = true;
  }
  return p;
#endif
}

// Makes the n bytes at `run` 7-bit in place, the bytes after them left as
// they are, and copies them to `copy` (room for n + 15 bytes) unless it is
// null.
inline void takePairs(std::uint8_t* run, std::uint8_t* copy, int n) {
#if defined(__SSE2__)
  // The mask of the last block: 0x7F for the run's bytes, 0xFF after them.
  static constexpr std::uint8_t kEdge[32] = {
      0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int p = 0; p < n; p += 16) {
    const int rest = n - p < 16 ? n - p : 16;
    const __m128i mask = detail::load16(kEdge + 16 - rest);
    const __m128i v = _mm_and_si128(detail::load16(run + p), mask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(run + p), v);
    if (copy != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + p), v);
  }
#else
  for (int p = 0; p < n; ++p) {
    run[p] &= 0x7F;
    if (copy != nullptr) copy[p] = run[p];
  }
#endif
}

// Whether any first byte of the `length` bytes of pairs at `text` is
// `rowA` or `rowB`. Reads up to 16 bytes past them.
inline bool anyPairBeginsWith(const std::uint8_t* text, int length, std::uint8_t rowA, std::uint8_t rowB) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi8(static_cast<char>(rowA));
  const __m128i b = _mm_set1_epi8(static_cast<char>(rowB));
  for (int p = 0; p < length; p += 16) {
    const __m128i v = detail::load16(text + p);
    unsigned rows = detail::mask16(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)));
    rows &= 0x5555u;
    if (length - p < 16) rows &= (1u << (length - p)) - 1;
    if (rows != 0) return true;
  }
  return false;
#else
  for (int p = 0; p < length; p += 2) {
    if (text[p] == rowA || text[p] == rowB) return true;
  }
  return false;
#endif
}

// ---- Hexadecimal strings ------------------------------------------------------
// Writes the `length` bytes at `text` as lower-case hexadecimal pairs at p,
// as "%02x" writes each; returns the end of what it wrote. Reads up to 16
// bytes and writes up to 32 past them.
inline char* putHexPairs(char* p, const std::uint8_t* text, int length) {
#if defined(__SSE2__)
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zeroDigit = _mm_set1_epi8('0');
  const __m128i letterGap = _mm_set1_epi8('a' - '0' - 10);
  auto digits = [&](__m128i n) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(n, nine), letterGap);
    return _mm_add_epi8(_mm_add_epi8(n, zeroDigit), letters);
  };
  for (int i = 0; i < length; i += 16) {
    const __m128i v = detail::load16(text + i);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
    const __m128i low = _mm_and_si128(v, nibble);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * i), digits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * i + 16), digits(_mm_unpackhi_epi8(high, low)));
  }
  return p + 2 * length;
#else
  constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < length; ++i, p += 2) {
    p[0] = kDigits[text[i] >> 4];
    p[1] = kDigits[text[i] & 15];
  }
  return p;
#endif
}

}  // namespace tavox::scan
