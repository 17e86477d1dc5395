#include "formatter/plain_line.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavox {

namespace {

// Bytes of a plain line that need more than a copy: the tab, the line end
// and every other control byte, DEL and above, and "(", ")" and "\".
//
// attention(bytes) marks each of them among the kBlock bytes at `bytes`;
// firstMarked gives the offset of the lowest mark, and clearing the lowest
// mark (mask &= mask - 1) leaves the others exact.
#if defined(__SSE2__)
// Two registers at a time: most lines end within one such block.
constexpr int kBlock = 32;
using Marks = unsigned;
inline unsigned attention16(const std::uint8_t* bytes) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // Signed: bytes of 0x80 and above are negative and fall below 0x20.
  const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
  // "(" and ")" differ only in the lowest bit: one comparison finds both.
  const __m128i parenthesis = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8('('));
  const __m128i escaped = _mm_or_si128(parenthesis, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  return (~static_cast<unsigned>(_mm_movemask_epi8(printable)) | static_cast<unsigned>(_mm_movemask_epi8(escaped))) &
         0xFFFFu;
}
inline Marks attention(const std::uint8_t* bytes) { return attention16(bytes) | attention16(bytes + 16) << 16; }
inline int firstMarked(Marks marks) { return std::countr_zero(marks); }
// Copies a block; the plain bytes of a stretch go out with it, and the rest
// is overwritten by what follows them.
inline void copyBlock(const std::uint8_t* from, char* to) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
}
#else
constexpr int kBlock = 8;
using Marks = std::uint64_t;
// Each test is exact for every byte: no carry crosses from one byte into the next.
inline Marks attention(const std::uint8_t* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  const std::uint64_t low = word & kLow7;
  auto zeroBytes = [&](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  const std::uint64_t control = ~((low + kOnes * 0x60) | word) & ~kLow7;
  const std::uint64_t deleteOrAbove = ((low + kOnes) | word) & ~kLow7;
  return control | deleteOrAbove | zeroBytes((word & (kOnes * 0xFE)) ^ (kOnes * '(')) | zeroBytes(word ^ (kOnes * '\\'));
}
inline int firstMarked(Marks marks) { return std::countr_zero(marks) >> 3; }
inline void copyBlock(const std::uint8_t* from, char* to) { std::memcpy(to, from, 8); }
#endif

constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
constexpr char kSixteenBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The room a line may take in the sink before it is known to be plain: a
// prefix, every column escaped, and a whole block or a tab's blanks stored
// past the width. The sink's room (a full piece) holds that many times over.
constexpr std::size_t kLineRoom = 32 + 2 * kMaxDisplayWidth + 2 * kBlock + 32;

// Measures the plain line at the start of the `available` bytes: returns
// the bytes it takes with its line end, or 0 when it is not plain (or may go
// on past them). With kWrite its text, escaped and with its tabs' blanks, is
// also stored from `out` on, and `out` left after it; what lies beyond is
// scratch.
template <bool kWrite>
inline std::size_t scanPlainLine(const std::uint8_t* bytes, std::size_t available, PlainLineShape shape, char*& out) {
  // Byte k of the line lands at at + k and stands in column k + widened;
  // escapes move `at` on, tabs both. A line must end before the byte
  // `limit` that would reach the width.
  char* at = out;
  int widened = 0;
  std::size_t limit = static_cast<std::size_t>(shape.width);
  std::size_t k = 0;
  for (;;) {
    // A line that may go on past the buffer is left to the reader, which
    // refills it. A stretch copies a whole block from anywhere in the
    // block, so two blocks must be there.
    if (k + 2 * kBlock > available) return 0;
    const std::size_t blockStart = k;
    for (Marks marks = attention(bytes + k);; marks &= marks - 1) {
      const std::size_t next = blockStart + (marks == 0 ? kBlock : static_cast<std::size_t>(firstMarked(marks)));
      if constexpr (kWrite) copyBlock(bytes + k, at + k);
      k = next;
      // A line that reaches the width wraps, or leaves an empty continuation.
      if (k >= limit) return 0;
      if (marks == 0) break;
      // The usual marks first: tabs, then the line end, then escapes.
      const std::uint8_t c = bytes[k];
      if (c == '\t') {
        // Blanks up to the next tab stop; a power of two needs no division.
        const int column = static_cast<int>(k) + widened;
        const int tabWidth = shape.tabWidth;
        const int stop = (tabWidth & (tabWidth - 1)) == 0 ? (column | (tabWidth - 1)) + 1
                                                          : column + tabWidth - column % tabWidth;
        if (stop >= shape.width) return 0;
        const int blanks = stop - column;
        if constexpr (kWrite) {
          std::memcpy(at + k, &kSixteenBlanks, 16);
          for (int j = 16; j < blanks; j += 8) std::memcpy(at + k + j, &kSixteenBlanks, 8);
        }
        // The tab's own byte counts once in k.
        widened += blanks - 1;
        at += blanks - 1;
        limit -= static_cast<std::size_t>(blanks - 1);
      } else if (c == '\\' || c == '(' || c == ')') {
        if constexpr (kWrite) {
          at[k] = '\\';
          at[k + 1] = static_cast<char>(c);
        }
        ++at;
      } else if (c == '\n') {
        out = at + k;
        return k + 1;
      } else if (c == '\r' && bytes[k + 1] == '\n') {
        out = at + k;
        return k + 2;
      } else {
        return 0;
      }
      ++k;
    }
  }
}

// Ends a line's text stored between line + 1 and out: "(" text ") show\n"
// without trailing blanks, or "\n" when nothing but blanks is left. Returns
// the bytes from `line` on.
inline std::size_t finishText(char* line, char* out) {
  char* const text = line + 1;
  char* end = out;
  // Most lines end in a character that is not a blank.
  if (end == text || end[-1] == ' ') {
    for (std::uint64_t word; end - text >= 8; end -= 8) {
      std::memcpy(&word, end - 8, 8);
      if (word != kEightBlanks) break;
    }
    while (end > text && end[-1] == ' ') --end;
  }
  if (end == text) {
    line[0] = '\n';
    return 1;
  }
  line[0] = '(';
  std::memcpy(end, ") show\n", 7);
  return static_cast<std::size_t>(end - line) + 7;
}

constexpr std::string_view kPlainPrefix = "NextLine ";

}  // namespace

bool writePlainLine(SourceStream& stream, DocumentSink& doc, PlainLineShape shape) {
  const std::uint8_t* bytes = nullptr;
  const std::size_t available = stream.available(&bytes);
  char* const line = doc.reserve(kLineRoom);
  char* out = line + 1;
  const std::size_t taken = scanPlainLine<true>(bytes, available, shape, out);
  if (taken == 0) return false;
  doc.commit(finishText(line, out));
  stream.consume(taken);
  return true;
}

namespace {

// The batch, with or without numbers. Lines go one after another into the
// sink's room and are taken from the stream's buffer, both settled once
// for all the lines that fit in a piece.
template <bool kNumbered>
int writeBatch(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, LinePrefix* numbers, int maxLines) {
  int lines = 0;
  bool stopped = false;
  while (lines < maxLines && !stopped) {
    const std::uint8_t* bytes = nullptr;
    std::size_t available = stream.available(&bytes);
    char* const begin = doc.reserve(DocumentSink::kCapacity);
    char* start = begin;
    std::size_t taken = 0;
    for (; lines < maxLines; ++lines) {
      if (static_cast<std::size_t>(start - begin) + kLineRoom > DocumentSink::kCapacity) break;
      // The text goes after the prefix's room; the prefix is placed once
      // the line is known to be plain, so that a line that is not leaves
      // the numbers as they were.
      const std::size_t prefixLength =
          kNumbered ? static_cast<std::size_t>(numbers->nextLength()) : kPlainPrefix.size();
      char* const line = start + prefixLength;
      char* out = line + 1;
      const std::size_t length = scanPlainLine<true>(bytes + taken, available - taken, shape, out);
      if (length == 0) {
        stopped = true;
        break;
      }
      if constexpr (kNumbered) {
        numbers->incrementInto(start);
      } else {
        std::memcpy(start, kPlainPrefix.data(), kPlainPrefix.size());
      }
      start = line + finishText(line, out);
      taken += length;
    }
    doc.commit(static_cast<std::size_t>(start - begin));
    stream.consume(taken);
  }
  return lines;
}

}  // namespace

int writePlainLines(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, LinePrefix* numbers,
                    int maxLines) {
  return numbers != nullptr ? writeBatch<true>(stream, doc, shape, numbers, maxLines)
                            : writeBatch<false>(stream, doc, shape, nullptr, maxLines);
}

int countPlainLines(const SourceStream& stream, PlainLineShape shape, int atMost) {
  const std::uint8_t* bytes = nullptr;
  std::size_t available = stream.available(&bytes);
  int lines = 0;
  char* unused = nullptr;
  while (lines < atMost) {
    const std::size_t taken = scanPlainLine<false>(bytes, available, shape, unused);
    if (taken == 0) break;
    bytes += taken;
    available -= taken;
    ++lines;
  }
  return lines;
}

}  // namespace tavox
