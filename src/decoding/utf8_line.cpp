// The UTF-8 path of the display line reader.
#include <bit>
#include <cstdint>
#include <cstring>

#include "decoding/jis0208_table.h"
#include "decoding/line_reader_parts.h"
#include "decoding/utf8_words.h"

namespace tavox::line_reader {

namespace {

// The UTF-8 path. ASCII is taken as it is (no escape sequences: a UTF-8
// source has no two-byte mode); every other character is decoded and looked
// up: a character of JIS X 0208 becomes its EUC pair, a half-width katakana
// goes to the half-width buffer, a character the Japanese font has beyond
// JIS X 0208 becomes an extra over blanks, any other character the geta
// mark. An invalid or truncated sequence leaves one "?" per byte it spans.
enum class Utf8Class : std::uint8_t { Plain, Nul, Control, LineEnd, Tab, Lead2, Lead3, Lead4, Invalid };

constexpr ClassTableOf<Utf8Class> makeUtf8Classes() {
  ClassTableOf<Utf8Class> table{};
  for (int v = -1; v <= 0xFF; ++v) {
    Utf8Class c = Utf8Class::Plain;
    if (v == SourceStream::kEnd || v == '\n') c = Utf8Class::LineEnd;
    else if (v == 0) c = Utf8Class::Nul;
    else if (v == '\t') c = Utf8Class::Tab;
    else if (isBlankedControl(v)) c = Utf8Class::Control;
    else if (v >= 0xC2 && v <= 0xDF) c = Utf8Class::Lead2;
    else if (v >= 0xE0 && v <= 0xEF) c = Utf8Class::Lead3;
    else if (v >= 0xF0 && v <= 0xF4) c = Utf8Class::Lead4;
    else if (v >= 0x80) c = Utf8Class::Invalid;  // a stray continuation byte, C0, C1, F5..FF
    table.of[v + 1] = c;
  }
  return table;
}

constexpr ClassTableOf<Utf8Class> kUtf8Classes = makeUtf8Classes();

constexpr bool isContinuation(int v) { return v >= 0x80 && v <= 0xBF; }

constexpr std::uint8_t kMark = '?';
constexpr std::uint16_t kGeta = 0x222E;  // 〓, for a character JIS X 0208 lacks
constexpr std::uint32_t kByteOrderMark = 0xFEFF;

// Reads the continuation bytes of a sequence whose lead gave `value` its
// payload bits. Returns the code point, or -(bytes taken) when a byte that
// does not continue the sequence (a line feed, the end of input, anything)
// came first; that byte is pushed back to be read again on its own.
template <int kContinuations>
inline std::int32_t readContinuations(SourceStream& stream, std::int32_t value) {
  for (int k = 0; k < kContinuations; ++k) {
    const int b = stream.get();
    if (!isContinuation(b)) {
      stream.unget(b);  // the end of input is not pushed back; the stream stays at its end
      return -(k + 1);
    }
    value = value << 6 | (b & 0x3F);
  }
  return value;
}

// What the fast path below makes of a byte of the stream's buffer.
enum class Utf8Fast : std::uint8_t { Other, Plain, Lead2, Lead3 };
struct Utf8FastTable {
  Utf8Fast of[256];
};
constexpr Utf8FastTable makeUtf8FastTable() {
  Utf8FastTable table{};
  for (int b = 0; b < 256; ++b) {
    Utf8Fast c = Utf8Fast::Other;
    if (kPlain.of[b]) c = Utf8Fast::Plain;
    else if (b >= 0xC2 && b <= 0xDF) c = Utf8Fast::Lead2;
    else if (b >= 0xE0 && b <= 0xEF) c = Utf8Fast::Lead3;
    table.of[b] = c;
  }
  return table;
}
constexpr Utf8FastTable kUtf8Fast = makeUtf8FastTable();

// Stores a two-byte character at column i as its EUC pair.
inline void putEucPair(std::uint8_t* text, std::size_t i, std::uint16_t code) {
  const std::uint16_t pair = code | 0x8080u;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint16_t inOrder = static_cast<std::uint16_t>(pair >> 8 | pair << 8);
    std::memcpy(text + i, &inOrder, 2);
  } else {
    std::memcpy(text + i, &pair, 2);
  }
}

// The display line being filled: its text, its half-width buffer and its
// width in columns.
struct LineRoom {
  std::uint8_t* text;
  std::uint8_t* halfWidth;
  int width;
};

// Stores a half-width katakana at column i of the line: a blank in the
// text, its byte in the half-width buffer. That buffer is blank up to h,
// its terminator; the blanks up to i are laid only now, as most lines hold
// no katakana. Returns the new column.
inline int putHalfWidth(const LineRoom& line, int i, std::uint8_t code, int& h) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  std::uint8_t* const halfWidth = line.halfWidth;
  if (i + 6 <= line.width) {
    // Eight at a time: those past i stand beyond the new terminator, and
    // within the width's columns and the terminator's place.
    for (int j = h; j < i; j += 8) std::memcpy(halfWidth + j, &kEightBlanks, 8);
  } else {
    std::memset(halfWidth + h, kBlank, static_cast<std::size_t>(i - h));
  }
  halfWidth[i] = code;
  line.text[i] = kBlank;
  h = i + 1;
  return h;
}

// Stores a character of the table at column i: a two-byte character as its
// EUC pair, a half-width katakana as putHalfWidth does. Returns the new
// column.
inline int putJis(const LineRoom& line, int i, std::uint16_t code, int& h) {
  if (code > 0xFF) [[likely]] {
    putEucPair(line.text, static_cast<std::size_t>(i), code);
    return i + 2;
  }
  return putHalfWidth(line, i, static_cast<std::uint8_t>(code), h);
}

// Takes up to `count` three-byte sequences of characters of the table from
// p, storing them from column i. Each is checked with one comparison on its
// bytes taken as one number: a lead E0..EF and two continuations. False
// when it stopped at anything else, p then at that sequence.
inline bool takeThreeByteChars(const std::uint8_t*& p, std::size_t count, const LineRoom& line, int& i, int& h) {
  // The column as a size: no widening per character.
  std::size_t column = static_cast<std::size_t>(i);
  for (; count != 0; --count, p += 3) {
    const std::uint32_t w = utf8::fourBytes(p);
    if (!utf8::isThreeByteForm(w)) break;
    // E0 with a continuation below A0 is an overlong form, left to the slow
    // path, which rejects it.
    if ((w & 0x200Fu) == 0) break;
    // The code point's upper eight bits (lead's four, first continuation's
    // upper four) choose the block, its lower eight the entry.
    const std::uint32_t block = (w & 0x0Fu) << 4 | (w >> 10 & 0x0Fu);
    const std::uint32_t entry = (w >> 2 & 0xC0u) | (w >> 16 & 0x3Fu);
    // Surrogates have no entry: they fall to the slow path with every
    // character the table lacks.
    const std::uint16_t code = utf8::kJisBlocks[utf8::kJisBlockOf[block]][entry];
    if (code == 0) break;
    if (code > 0xFF) [[likely]] {
      putEucPair(line.text, column, code);
      column += 2;
    } else {
      const int next = putHalfWidth(line, static_cast<int>(column), static_cast<std::uint8_t>(code), h);
      column = static_cast<std::size_t>(next);
    }
  }
  i = static_cast<int>(column);
  return count == 0;
}

// The bytes of the stream's buffer that a run is taken from.
struct BufferedBytes {
  const std::uint8_t* bytes;
  std::size_t n;
};

// Takes three-byte sequences of characters of the table, one after another
// (the usual Japanese text), from the k-th of the buffered bytes, from
// column i up to the width. Stops at anything else and where fewer than
// four bytes are left; returns the new column and moves k past what it took.
inline int copyThreeByteRun(BufferedBytes from, std::size_t& k, const LineRoom& line, int i, int& h) {
  const std::uint8_t* const bytes = from.bytes;
  const std::size_t n = from.n;
  const int width = line.width;
  const std::uint8_t* p = bytes + k;
  // In stretches that need no test of the width or of the buffer's end per
  // character: as many characters as four-byte loads fit in the buffer and
  // as two-byte characters fit from column i. Katakana take one column, so
  // a stretch may end short of the width; the next one goes on.
  for (;;) {
    const std::size_t left = n - static_cast<std::size_t>(p - bytes);
    const std::size_t loads = left >= 4 ? (left - 1) / 3 : 0;
    const std::size_t columns = i < width ? static_cast<std::size_t>(width - i + 1) / 2 : 0;
    const std::size_t count = loads < columns ? loads : columns;
    if (count == 0 || !takeThreeByteChars(p, count, line, i, h)) break;
  }
  k = static_cast<std::size_t>(p - bytes);
  return i;
}

// Takes plain bytes and whole two- and three-byte sequences of JIS X 0208
// characters and half-width katakana straight from the stream's buffer,
// from column i up to the width (a two-byte character begun on the last
// column is completed beyond it, as everywhere). Stops at anything else, at
// a sequence the buffer does not hold whole, and at the width; returns the
// new column. Only valid with nothing owed and nothing pushed back.
inline int copyUtf8Run(SourceStream& stream, const LineRoom& line, int i, int& h) {
  std::uint8_t* const text = line.text;
  const int width = line.width;
  const std::uint8_t* bytes = nullptr;
  const std::size_t n = stream.available(&bytes);
  std::size_t k = 0;
  while (i < width && k < n) {
    const std::uint8_t b = bytes[k];
    const Utf8Fast c = kUtf8Fast.of[b];
    if (c == Utf8Fast::Plain) {
      text[i++] = b;
      ++k;
      for (std::uint64_t word; k + 8 <= n && i + 8 <= width; k += 8, i += 8) {
        std::memcpy(&word, bytes + k, 8);
        if (!scan::allPrintable(word)) break;
        std::memcpy(text + i, &word, 8);
      }
      continue;
    }
    if (c == Utf8Fast::Lead3) {
      const std::size_t before = k;
      i = copyThreeByteRun({bytes, n}, k, line, i, h);
      if (k != before) continue;
    }
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
    if (c == Utf8Fast::Lead3) {
      if (k + 3 <= n && isContinuation(bytes[k + 1]) && isContinuation(bytes[k + 2])) {
        codePoint = (b & 0x0Fu) << 12 | (bytes[k + 1] & 0x3Fu) << 6 | (bytes[k + 2] & 0x3Fu);
        // An overlong form is left to the slow path, which rejects it.
        if (codePoint >= 0x800) length = 3;
      }
    } else if (c == Utf8Fast::Lead2) {
      if (k + 2 <= n && isContinuation(bytes[k + 1])) {
        codePoint = (b & 0x1Fu) << 6 | (bytes[k + 1] & 0x3Fu);
        length = 2;
      }
    }
    if (length == 0) break;
    const std::uint16_t code = utf8::jisOf(codePoint);
    if (code == 0) break;
    i = putJis(line, i, code, h);
    k += length;
  }
  stream.consume(k);
  return i;
}

}  // namespace

DisplayLineRead readUtf8Line(DecoderState& state, LineShape shape, DisplayLineBuffer& line, SourceStream& stream) {
  Utf8ReaderState& reader = state.utf8;
  int& pendingBlanks = state.utf8PendingBlanks;
  int& notPrintable = state.notPrintable;
  std::uint8_t* const text = line.text;
  std::uint8_t* const halfWidth = line.halfWidth;
  ExtraChars& extras = line.extras;
  const int width = shape.width;
  const int tabWidth = shape.tabWidth;
  const LineRoom room{text, halfWidth, width};
  int owed = pendingBlanks;
  int marks = reader.owedMarks;
  // A byte order mark is skipped only as the first character of a source:
  // in the source's first call, before anything else was stored.
  bool byteOrderMarkAllowed = reader.atSourceStart;
  reader.atSourceStart = false;
  int i = 0;
  int h = 0;
  bool endOfInput = false;

  while (i < width) {
    if (owed > 0) {
      i = layOwed(text, i, width, owed, kBlank);
      continue;
    }
    if (marks > 0) {
      // One "?" per byte of an invalid sequence, wrapped like any other
      // one-column characters.
      i = layOwed(text, i, width, marks, kMark);
      continue;
    }
    i = copyUtf8Run(stream, room, i, h);
    if (i >= width) break;
    const PlainStop stop = takeLineFeedOrTab(stream);
    if (stop == PlainStop::LineFeed) break;
    if (stop == PlainStop::Tab) {
      i = layTab(text, i, tabWidth, owed);
      continue;
    }
    const int value = stream.get();
    const Utf8Class c = kUtf8Classes.of[value + 1];
    if (c == Utf8Class::Plain) {
      text[i++] = static_cast<std::uint8_t>(value);
      continue;
    }
    if (c == Utf8Class::LineEnd) {
      endOfInput = value == SourceStream::kEnd;
      break;
    }
    std::int32_t codePoint = -1;
    switch (c) {
      case Utf8Class::Plain:
      case Utf8Class::LineEnd:
        break;
      case Utf8Class::Nul:
        text[i++] = kBlank;
        continue;
      case Utf8Class::Control:
        text[i++] = kBlank;
        ++notPrintable;
        continue;
      case Utf8Class::Tab:
        i = layTab(text, i, tabWidth, owed);
        continue;
      case Utf8Class::Invalid:
        text[i++] = kMark;
        ++notPrintable;
        continue;
      case Utf8Class::Lead2:
        codePoint = readContinuations<1>(stream, value & 0x1F);
        break;
      case Utf8Class::Lead3:
        codePoint = readContinuations<2>(stream, value & 0x0F);
        // Overlong forms and the surrogates are no characters.
        if (codePoint >= 0 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) {
          codePoint = -3;
        }
        break;
      case Utf8Class::Lead4:
        codePoint = readContinuations<3>(stream, value & 0x07);
        if (codePoint >= 0 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) codePoint = -4;
        break;
    }
    if (codePoint < 0) {
      marks = -codePoint;
      notPrintable += marks;
      continue;
    }
    std::uint16_t code = utf8::jisOf(static_cast<std::uint32_t>(codePoint));
    if (code > 0xFF) {
      text[i] = static_cast<std::uint8_t>(code >> 8 | 0x80);
      text[i + 1] = static_cast<std::uint8_t>(code | 0x80);
      i += 2;
    } else if (code != 0) {
      i = putHalfWidth(room, i, static_cast<std::uint8_t>(code), h);
    } else if (codePoint == static_cast<std::int32_t>(kByteOrderMark) && byteOrderMarkAllowed && i == 0) {
      byteOrderMarkAllowed = false;
    } else {
      switch (extra::kindOf(static_cast<std::uint32_t>(codePoint))) {
        case extra::Kind::Wide:
          i += putExtra(text, extras, i, static_cast<std::uint16_t>(codePoint), 2);
          break;
        case extra::Kind::Narrow:
          i += putExtra(text, extras, i, static_cast<std::uint16_t>(codePoint), 1);
          break;
        case extra::Kind::Blank:
          text[i++] = kBlank;
          break;
        case extra::Kind::None:
          text[i] = static_cast<std::uint8_t>(kGeta >> 8 | 0x80);
          text[i + 1] = static_cast<std::uint8_t>(kGeta | 0x80);
          i += 2;
          ++notPrintable;
          break;
      }
    }
  }
  pendingBlanks = owed;
  reader.owedMarks = marks;
  return finishLine(text, halfWidth, width, i, h, endOfInput, pendingBlanks);
}


}  // namespace tavox::line_reader
