// Pieces shared by the display line readers of the three paths (Shift-JIS,
// EUC and UTF-8): byte tables, the copy of plain runs straight from the
// stream's buffer, and the end of a line.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "decoding/decoder_state.h"
#include "decoding/decoding.h"
#include "decoding/extra_tables.h"
#include "decoding/jis0208_table.h"
#include "base/byte_scan.h"
#include "base/source_stream.h"

namespace tavox::line_reader {

constexpr std::uint8_t kBlank = 0x20;

// Indexed by the value read + 1, so that the end of input (-1) has a slot.
template <typename Class>
struct ClassTableOf {
  Class of[257];
};

// Bytes that stand for themselves in one-byte mode whatever the path: they
// can be copied straight from the stream's buffer. Control bytes, which
// include the escape, the carriage return and Ctrl-Z, take the full path.
struct PlainTable {
  bool of[256];
};
constexpr PlainTable makePlainTable() {
  PlainTable table{};
  for (int b = 0x20; b < 0x7F; ++b) table.of[b] = true;
  return table;
}
constexpr PlainTable kPlain = makePlainTable();

// Control bytes that mean nothing to the page: a lone carriage return, an
// escape that begins no escape sequence, a backspace, DEL and the other C0
// bytes. Each takes its column as a blank and counts as not printable; the
// tab, the line feed and the form feed have their own meanings.
constexpr bool isBlankedControl(int v) {
  return (v > 0 && v < 0x20 && v != '\t' && v != '\n' && v != '\f') || v == 0x7F;
}

// Lays as many of `owed` copies of `byte` (blanks a tab or a wrap still owes,
// or the marks of an invalid sequence) as fit from column i; returns the new
// column and leaves the rest owed to the next display line.
inline int layOwed(std::uint8_t* text, int i, int width, int& owed, std::uint8_t byte) {
  const int n = owed < width - i ? owed : width - i;
  if (n <= 8 && i + 8 <= width) {
    // The usual tab: eight at once. Those beyond n lie inside the width
    // and are overwritten by what follows, or stand after the terminator.
    const std::uint64_t word = 0x0101010101010101ULL * byte;
    std::memcpy(text + i, &word, 8);
  } else {
    std::memset(text + i, byte, static_cast<std::size_t>(n));
  }
  owed -= n;
  return i + n;
}

// Blanks a tab at column i still owes after its own: up to the next multiple
// of tabWidth. The usual widths are powers of two, which need no division.
inline int blanksAfterTab(int i, int tabWidth) {
  const int column = (tabWidth & (tabWidth - 1)) == 0 ? i & (tabWidth - 1) : i % tabWidth;
  return tabWidth - column - 1;
}

// A tab at column i: one blank now, and owed the blanks up to the next tab
// stop, counted from the start of this display line; those that do not fit
// begin the next display line. Returns the new column.
inline int layTab(std::uint8_t* text, int i, int tabWidth, int& owed) {
  owed = blanksAfterTab(i, tabWidth);
  text[i] = kBlank;
  return i + 1;
}

// How a plain run ended: at a line feed or a tab, which the run's reader
// took at once straight from the buffer (the usual ends of a run need no
// full read of a byte), or at anything else, left in the stream.
enum class PlainStop : std::uint8_t { Other, LineFeed, Tab };

inline PlainStop stopAt(std::uint8_t byte) {
  return byte == '\n' ? PlainStop::LineFeed : byte == '\t' ? PlainStop::Tab : PlainStop::Other;
}

// Consumes a run of k bytes of the n at `bytes`, and the line feed or tab
// after it.
inline int endPlainRun(SourceStream& stream, const std::uint8_t* bytes, std::size_t k, std::size_t n,
                       PlainStop& stop) {
  stop = k < n ? stopAt(bytes[k]) : PlainStop::Other;
  stream.consume(k + (stop != PlainStop::Other ? 1 : 0));
  return static_cast<int>(k);
}

// A line feed or a tab at the stream's position, taken straight from its buffer.
inline PlainStop takeLineFeedOrTab(SourceStream& stream) {
  const std::uint8_t* bytes = nullptr;
  // Its own statement: the arguments of one call are evaluated in no set
  // order, and `bytes` must be read after available() has set it.
  const std::size_t n = stream.available(&bytes);
  PlainStop stop;
  endPlainRun(stream, bytes, 0, n, stop);
  return stop;
}

// Copies the run of plain bytes that begins at the stream's position, up to
// `room` columns, and takes a line feed or a tab that ends it within the
// room. Only valid in one-byte mode with nothing pending.
inline int copyPlainRun(SourceStream& stream, std::uint8_t* text, int room, PlainStop& stop) {
  const std::uint8_t* bytes = nullptr;
  std::size_t n = stream.available(&bytes);
  if (n > static_cast<std::size_t>(room)) n = static_cast<std::size_t>(room);
  const std::size_t k = scan::copyPrintableRun(bytes, n, text);
  return endPlainRun(stream, bytes, k, n, stop);
}

// The text never holds a NUL before its terminator: callers measure it with
// strlen, so a NUL from the input would hide the rest of the line.
inline std::uint8_t storable(std::uint8_t byte) { return byte != 0 ? byte : kBlank; }

// The end of every path: whether the source line ends here, the owed blank
// of a two-byte character completed beyond the width, and the terminators.
inline DisplayLineRead finishLine(std::uint8_t* text, std::uint8_t* halfWidth, int width, int i, int h,
                                  bool endOfInput, int& pendingBlanks) {
  if (i == 0 && endOfInput) return {};
  const bool endsSourceLine = i < width;
  // A two-byte character completed one column beyond the width: the next
  // display line begins with one extra blank to keep the columns aligned.
  if (i > width) ++pendingBlanks;
  text[i] = 0;
  halfWidth[h] = 0;
  return {false, i, endsSourceLine};
}

// A character beyond JIS X 0208 that the font has: blanks in its columns of
// the text (the second one is overwritten when it takes one column), and
// its code in the line's extras. Returns the columns it takes.
inline int putExtra(std::uint8_t* text, ExtraChars& extras, int i, std::uint16_t code, int columns) {
  text[i] = kBlank;
  text[i + 1] = kBlank;
  extras.at[extras.count++] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(columns), code};
  return columns;
}

// A CP932 extension (NEC row 13, the NEC-selected and the IBM kanji) given
// by its Shift-JIS pair, at columns i and i + 1: the EUC pair of its JIS X
// 0208 duplicate, or blanks and an extra. False when CP932 leaves the code
// unassigned; nothing is stored then.
inline bool putCp932Extension(std::uint8_t lead, std::uint8_t trail, std::uint8_t* text, int i,
                              ExtraChars& extras) {
  const std::uint16_t codePoint = extra::cp932Extended(lead, trail);
  if (codePoint == 0) return false;
  const std::uint16_t jis = utf8::jisOf(codePoint);
  if (jis > 0xFF) {
    text[i] = static_cast<std::uint8_t>(jis >> 8 | 0x80);
    text[i + 1] = static_cast<std::uint8_t>(jis | 0x80);
  } else {
    putExtra(text, extras, i, codePoint, 2);
  }
  return true;
}

// The columns of a display line and the tab stops within it.
struct LineShape {
  int width;     // 1..kMaxDisplayWidth
  int tabWidth;  // at least 1
};

// The UTF-8 path (utf8_line.cpp).
DisplayLineRead readUtf8Line(DecoderState& state, LineShape shape, DisplayLineBuffer& line, SourceStream& stream);

}  // namespace tavox::line_reader
