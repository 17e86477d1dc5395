#include "postscript/plain_lines.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/byte_scan.h"

namespace tavox {

namespace {

// The bytes of a plain line that need more than a copy, a block at a time.
using scan::firstMarked;
constexpr int kBlock = scan::kPlainBlock;

constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
// Tabs of up to 32 blanks are laid at once (the options allow 20).
constexpr int kWidestTab = 32;
constexpr char kSixteenBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The room a line may take in the sink before it is known to be plain: a
// prefix, every column escaped, and a whole block or a tab's blanks stored
// past the width. The sink's room (a full piece) holds that many times over.
constexpr std::size_t kLineRoom = 32 + 2 * kMaxDisplayWidth + 2 * kBlock + 32;

// How a display line of a plain source line ended.
enum class PartEnd : std::uint8_t {
  NotPlain,  // a byte that needs the reader, or a line that may go on past the buffer
  Wrapped,   // at the width: the source line goes on in the next display line
  Wide,      // at the width, where only whole lines are wanted
  LineEnd,   // at the source line's end, which it took
};
struct Part {
  PartEnd end;
  std::size_t taken;  // bytes of the source it took
};

// Measures the display line at the start of the `available` bytes, as the
// display line reader would cut it: `owed` blanks that a tab of the display
// line before still owes come first, then bytes up to the width or the
// line end; a tab that crosses the width leaves its other blanks owed. Its
// text, escaped and with its tabs' blanks, is stored from `out` on, and
// `out` left after it; what lies beyond is scratch. Without kWrap nothing is
// owed and a line that reaches the width ends as Wide: the usual lines are
// measured without the wrapping's work.
template <bool kWrap>
inline Part scanPart(const std::uint8_t* bytes, std::size_t available, PlainLineShape shape, int& owed, char*& out) {
  const int width = shape.width;
  int column = 0;
  if (kWrap && owed > 0) {
    column = owed < width ? owed : width;
    for (int j = 0; j < column; j += 16) std::memcpy(out + j, kSixteenBlanks, 16);
    owed -= column;
    if (column == width) {
      out += width;
      return {PartEnd::Wrapped, 0};
    }
  }
  // Byte k of the line lands at at + k and stands in column k + widened;
  // escapes move `at` on, tabs both. Byte `limit` would stand in the
  // column beyond the width.
  char* at = out + column;
  int widened = column;
  std::size_t limit = static_cast<std::size_t>(width - column);
  std::size_t k = 0;
  for (;;) {
    // A line that may go on past the buffer is left to the reader, which
    // refills it. A stretch copies a whole block from anywhere in the
    // block, so two blocks must be there.
    if (k + 2 * kBlock > available) return {PartEnd::NotPlain, 0};
    const std::size_t blockStart = k;
    for (scan::PlainMarks marks = scan::plainAttention(bytes + k);; marks &= marks - 1) {
      const std::size_t next = blockStart + (marks == 0 ? kBlock : static_cast<std::size_t>(firstMarked(marks)));
      scan::copyPlainBlock(bytes + k, at + k);
      k = next;
      if (k >= limit) {
        if constexpr (!kWrap) return {PartEnd::Wide, 0};
        out = at + limit;
        return {PartEnd::Wrapped, limit};
      }
      if (marks == 0) break;
      // The usual marks first: tabs, then the line end, then escapes.
      const std::uint8_t c = bytes[k];
      if (c == '\t') {
        // Blanks up to the next tab stop, counted from the display line's
        // start; a power of two needs no division.
        const int at_column = static_cast<int>(k) + widened;
        const int tabWidth = shape.tabWidth;
        const int stop = (tabWidth & (tabWidth - 1)) == 0 ? (at_column | (tabWidth - 1)) + 1
                                                          : at_column + tabWidth - at_column % tabWidth;
        if (!kWrap && stop >= width) return {PartEnd::Wide, 0};
        const int blanks = (stop < width ? stop : width) - at_column;
        // Thirty-two blanks cover the widest tab.
        std::memcpy(at + k, &kSixteenBlanks, 16);
        std::memcpy(at + k + 16, &kSixteenBlanks, 16);
        if (kWrap && stop >= width) {
          owed = stop - width;
          out = at + k + blanks;
          return {PartEnd::Wrapped, k + 1};
        }
        // The tab's own byte counts once in k.
        widened += blanks - 1;
        at += blanks - 1;
        limit -= static_cast<std::size_t>(blanks - 1);
      } else if (c == '\\' || c == '(' || c == ')') {
        at[k] = '\\';
        at[k + 1] = static_cast<char>(c);
        ++at;
      } else if (c == '\n') {
        out = at + k;
        return {PartEnd::LineEnd, k + 1};
      } else if (c == '\r' && bytes[k + 1] == '\n') {
        out = at + k;
        return {PartEnd::LineEnd, k + 2};
      } else {
        return {PartEnd::NotPlain, 0};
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

// Copies a line's prefix in two overlapping pieces of fixed size: a
// numbered line's is 16 bytes or more, "NextLine " 8 or more.
inline void copyPrefix(char* to, std::string_view prefix) {
  const std::size_t n = prefix.size();
  if (n >= 16) {
    std::memcpy(to, prefix.data(), 16);
    std::memcpy(to + n - 16, prefix.data() + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, prefix.data(), 8);
    std::memcpy(to + n - 8, prefix.data() + n - 8, 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = prefix[i];
  }
}

constexpr std::string_view kPlainPrefix = "NextLine ";
// The display lines after a numbered source line's first.
constexpr std::string_view kContinuationPrefix = "NextLine (     ) show ";

}  // namespace

bool writePlainLine(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, std::string_view prefix) {
  if (shape.tabWidth > kWidestTab) return false;
  const std::uint8_t* bytes = nullptr;
  const std::size_t available = stream.available(&bytes);
  // The prefix is placed in the room and committed only with the line.
  char* const start = doc.reserve(prefix.size() + kLineRoom);
  char* const line = start + prefix.size();
  char* out = line + 1;
  int owed = 0;
  const Part part = scanPart<false>(bytes, available, shape, owed, out);
  if (part.end != PartEnd::LineEnd) return false;
  copyPrefix(start, prefix);
  doc.commit(prefix.size() + finishText(line, out));
  stream.consume(part.taken);
  return true;
}

namespace {

// How a source line of several display lines went.
enum class Wrapping { Written, NotPlain, NoRoom, OverBudget };

// The source's bytes a line is taken from: `available` of them at `bytes`.
struct SourceBytes {
  const std::uint8_t* bytes;
  std::size_t available;
};

// What a wrapped line's display lines are written into: from `at` on,
// none past `end`.
struct LineRoom {
  char*& at;
  const char* end;
};

// What a wrapped source line took: its bytes and its display lines.
struct Taken {
  std::size_t& bytes;
  int& parts;
};

// Writes a plain source line that the width wraps: its display lines one
// after another from room.at on, the first after its prefix's room (placed
// by the caller), the others after the continuation's prefix, at most
// `budget` of them and none past room.end. On Written, room.at is left
// after the last, and `taken` says the bytes and display lines.
template <bool kNumbered>
Wrapping writeWrapped(SourceBytes from, PlainLineShape shape, LineRoom room, int budget, Taken taken) {
  const std::uint8_t* const bytes = from.bytes;
  const std::size_t available = from.available;
  char*& line = room.at;
  const char* const roomEnd = room.end;
  constexpr std::string_view continuation = kNumbered ? kContinuationPrefix : kPlainPrefix;
  char* at = line;
  std::size_t used = 0;
  int owed = 0;
  int shown = 0;
  for (;;) {
    if (at + kLineRoom > roomEnd) return Wrapping::NoRoom;
    char* out = at + 1;
    const Part part = scanPart<true>(bytes + used, available - used, shape, owed, out);
    if (part.end == PartEnd::NotPlain) return Wrapping::NotPlain;
    used += part.taken;
    if (part.end == PartEnd::LineEnd && shown > 0 && out == at + 1) {
      // A line that filled the width to its end leaves an empty
      // continuation, which is not shown.
      at -= continuation.size();
      break;
    }
    if (shown == budget) return Wrapping::OverBudget;
    at += finishText(at, out);
    ++shown;
    if (part.end == PartEnd::LineEnd) break;
    std::memcpy(at, continuation.data(), continuation.size());
    at += continuation.size();
  }
  line = at;
  taken.bytes = used;
  taken.parts = shown;
  return Wrapping::Written;
}

// The batch, with or without numbers. Lines go one after another into the
// sink's room and are taken from the stream's buffer, both settled once
// for all the lines that fit in a piece.
template <bool kNumbered>
PlainLines writeBatch(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, LinePrefix* numbers,
                      int maxDisplayLines) {
  PlainLines done;
  if (shape.tabWidth > kWidestTab) return done;
  std::string_view prefix = kNumbered ? numbers->text() : kPlainPrefix;
  bool stopped = false;
  while (done.displayLines < maxDisplayLines && !stopped) {
    const std::uint8_t* bytes = nullptr;
    std::size_t available = stream.available(&bytes);
    char* const begin = doc.reserve(DocumentSink::kCapacity);
    const char* const roomEnd = begin + DocumentSink::kCapacity;
    char* start = begin;
    std::size_t taken = 0;
    while (done.displayLines < maxDisplayLines) {
      if (start + kLineRoom > roomEnd) break;
      // The text goes after the prefix's room; the prefix is placed once
      // the line is known to be plain, so that a line that is not leaves
      // the numbers as they were. Counting up lengthens the prefix only
      // from 9999 to 10000 and so on; the text then moves over.
      const std::size_t prefixLength = prefix.size();
      char* line = start + prefixLength;
      char* out = line + 1;
      int owed = 0;
      const Part part = scanPart<false>(bytes + taken, available - taken, shape, owed, out);
      std::size_t length = part.taken;
      int parts = 1;
      if (part.end == PartEnd::LineEnd) {
        line += finishText(line, out);
      } else if (part.end == PartEnd::Wide) {
        const Wrapping wrapping = writeWrapped<kNumbered>({bytes + taken, available - taken}, shape, {line, roomEnd},
                                                          maxDisplayLines - done.displayLines, {length, parts});
        // Out of room: the line is tried again with the next piece's room.
        if (wrapping == Wrapping::NoRoom && start != begin) break;
        if (wrapping != Wrapping::Written) {
          stopped = true;
          break;
        }
      } else {
        stopped = true;
        break;
      }
      if constexpr (kNumbered) {
        if (numbers->increment()) {
          std::memmove(start + prefixLength + 1, start + prefixLength,
                       static_cast<std::size_t>(line - start) - prefixLength);
          ++line;
          prefix = numbers->text();
        }
        // Two pieces of sixteen, overlapping, cover every length.
        std::memcpy(start, prefix.data(), 16);
        std::memcpy(start + prefix.size() - 16, prefix.data() + prefix.size() - 16, 16);
      } else {
        std::memcpy(start, kPlainPrefix.data(), kPlainPrefix.size());
      }
      start = line;
      taken += length;
      done.displayLines += parts;
      ++done.sourceLines;
    }
    doc.commit(static_cast<std::size_t>(start - begin));
    stream.consume(taken);
  }
  return done;
}

}  // namespace

PlainLines writePlainLines(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, LinePrefix* numbers,
                           int maxDisplayLines) {
  return numbers != nullptr ? writeBatch<true>(stream, doc, shape, numbers, maxDisplayLines)
                            : writeBatch<false>(stream, doc, shape, nullptr, maxDisplayLines);
}

}  // namespace tavox
