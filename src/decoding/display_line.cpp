// The display line reader: one display line per call, with tabs expanded,
// long source lines wrapped at the width, half-width katakana moved into
// the parallel buffer and every two-byte character as an EUC pair, from
// Shift-JIS, EUC, 7-bit JIS or UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "decoding/decoding.h"
#include "decoding/jis_char_reader.h"
#include "decoding/line_reader_parts.h"

namespace tavox {

namespace {

using namespace line_reader;

// What a value read means to the display line, looked up per byte.
enum class ByteClass : std::uint8_t {
  Plain, Nul, Control, LineEnd, Tab, Lead, HalfWidth, SingleShift, SingleShift3, HighAlone
};

constexpr bool isSjisLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool isSjisTrail(int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
constexpr bool isEucHalfWidth(int v) { return v > 0xA0 && v < 0xE0; }
// The bytes of an EUC pair, and of the two after 0x8F (JIS X 0212).
constexpr bool isEucByte(int v) { return v >= 0xA1 && v <= 0xFE; }

// The geta mark 〓 as an EUC pair: what stands for a character that cannot
// be printed as itself.
constexpr std::uint8_t kGetaLead = 0xA2;
constexpr std::uint8_t kGetaTrail = 0xAE;
inline void putGeta(std::uint8_t* text, int i) {
  text[i] = kGetaLead;
  text[i + 1] = kGetaTrail;
}

using ClassTable = ClassTableOf<ByteClass>;

constexpr ClassTable makeClassTable(bool sjis) {
  ClassTable table{};
  for (int v = -1; v <= 0xFF; ++v) {
    ByteClass c = ByteClass::Plain;
    if (v == SourceStream::kEnd || v == '\n') {
      c = ByteClass::LineEnd;
    } else if (v == 0) {
      c = ByteClass::Nul;
    } else if (v == '\t') {
      c = ByteClass::Tab;
    } else if (isBlankedControl(v)) {
      c = ByteClass::Control;
    } else if (sjis) {
      if (v >= 0xA0 && v <= 0xDF) c = ByteClass::HalfWidth;
      else if (isSjisLead(v)) c = ByteClass::Lead;
      else if (v >= 0x80) c = ByteClass::HighAlone;  // 0x80, 0xFD..0xFF
    } else {
      if (v == 0x8E) c = ByteClass::SingleShift;
      else if (v == 0x8F) c = ByteClass::SingleShift3;
      else if (isEucByte(v)) c = ByteClass::Lead;
      else if (v >= 0x80) c = ByteClass::HighAlone;  // 0x80..0xA0 but the shifts, 0xFF
    }
    table.of[v + 1] = c;
  }
  return table;
}

constexpr ClassTable kSjisClasses = makeClassTable(true);
constexpr ClassTable kEucClasses = makeClassTable(false);

// The path's reader, inline: it sees every byte of the source.
template <bool kSjis>
inline int readValue(JisReaderState& reader, SourceStream& stream) {
  if constexpr (kSjis) {
    return jis::readChar<jis::SjisForm>(reader, stream);
  } else {
    return jis::readChar<jis::EucForm>(reader, stream);
  }
}

// EUC rows 13 and 89..92 hold the CP932 extensions in the EUC forms that
// Windows and its neighbours write (NEC row 13, the NEC-selected kanji).
constexpr bool isEucExtensionLead(std::uint8_t b) { return b == 0xAD || (b >= 0xF9 && b <= 0xFC); }

// Completes the two-byte character whose first byte stands at text[i]: the
// value read next is its second byte whatever it is (a line feed too; the end
// of input leaves 0xFF). A valid Shift-JIS pair becomes its EUC pair, a CP932
// extension its JIS X 0208 duplicate or an extra. A pair that is no
// character (a second byte no pair has, the end of input or a line feed
// among them; the Shift-JIS user-defined area; an unassigned extension)
// counts as not printable and shows as the geta mark.
template <bool kSjis>
inline void completePair(JisReaderState& reader, SourceStream& stream, std::uint8_t* text, int i,
                         ExtraChars& extras, int& notPrintable) {
  const auto second = static_cast<std::uint8_t>(readValue<kSjis>(reader, stream));
  std::uint8_t lead = text[i];
  bool printable = true;
  if constexpr (kSjis) {
    if (!isSjisTrail(second)) {
      printable = false;
    } else if (extra::isCp932ExtendedLead(lead)) {
      if (putCp932Extension(lead, second, text, i, extras)) return;
      printable = false;
    } else if (lead >= 0xF0 && lead <= 0xF9) {
      printable = false;  // the user-defined area: no font has these
    } else {
      std::uint8_t trail = second;
      sjisToEuc(lead, trail, lead, trail);
      text[i] = lead;
      text[i + 1] = trail;
    }
  } else {
    if (!isEucByte(second)) {
      printable = false;
    } else if (isEucExtensionLead(lead)) {
      const int j1 = lead & 0x7F;
      const int j2 = second & 0x7F;
      const auto sjisLead = static_cast<std::uint8_t>(jis::SjisForm::first(j1));
      const auto sjisTrail = static_cast<std::uint8_t>(jis::SjisForm::second(j1, j2));
      printable = putCp932Extension(sjisLead, sjisTrail, text, i, extras);
    } else {
      text[i + 1] = second;
    }
  }
  if (!printable) {
    putGeta(text, i);
    ++notPrintable;
  }
}


// What one display line is read from and into: the source, the reader of
// its code, the line's buffers and the count of what could not be printed.
struct LineSource {
  JisReaderState& reader;
  SourceStream& stream;
  std::uint8_t* text;
  std::uint8_t* halfWidth;
  ExtraChars& extras;
  int& notPrintable;
  int width;
};

// Where the line has come to: the next column of its text, the end of the
// blanks laid in its half-width buffer (they are laid only when a katakana
// lands beyond it, as most lines hold none), and the blanks that a tab or a
// cut-short escape still owes.
struct LinePlace {
  int column = 0;
  int halfWidthEnd = 0;
  int owed = 0;
};

// A half-width katakana: in the half-width buffer, a blank in the text.
inline void putHalfWidth(const LineSource& line, LinePlace& at, int value) {
  const int i = at.column;
  std::memset(line.halfWidth + at.halfWidthEnd, kBlank, static_cast<std::size_t>(i - at.halfWidthEnd));
  line.halfWidth[i] = static_cast<std::uint8_t>(value);
  line.text[i] = kBlank;
  at.column = at.halfWidthEnd = i + 1;
}

// A byte that begins no character: a blank in its column, not printable.
inline void putAlone(const LineSource& line, LinePlace& at) {
  line.text[at.column++] = kBlank;
  ++line.notPrintable;
}

// A value read past a byte that began no character, read again as the
// next character. It goes back through the reader's pending slot, as it
// was already decoded (escape sequences and two-byte mode done).
inline void readAgain(const LineSource& line, LinePlace& at, int next) {
  JisReaderState& reader = line.reader;
  if (!reader.pending) {
    reader.pending = true;
    reader.pendingByte = next;
  } else if (next == jis::kEscape) {
    // An escape that a line end cut short: the bytes after it wait in the
    // pending slot and the stream, so it takes its blank now, or on a full
    // line the next line's first column.
    ++line.notPrintable;
    if (at.column < line.width) {
      line.text[at.column++] = kBlank;
    } else {
      ++at.owed;
    }
  } else if (at.column < line.width) {
    // `next` opened a 7-bit JIS pair whose second byte is pending: read
    // again it would be a lead byte, so it is taken as one now.
    line.text[at.column] = static_cast<std::uint8_t>(next);
    completePair<false>(reader, line.stream, line.text, at.column, line.extras, line.notPrintable);
    at.column += 2;
  } else {
    line.stream.unget(next);  // line full: the stream's own push-back
  }
}

// 0x8E (EUC): a half-width katakana follows; before anything else it
// begins nothing, and what follows is read again as the next character.
inline void takeSingleShift(const LineSource& line, LinePlace& at) {
  const int next = readValue<false>(line.reader, line.stream);
  if (isEucHalfWidth(next)) {
    putHalfWidth(line, at, next);
    return;
  }
  putAlone(line, at);
  readAgain(line, at, next);
}

// 0x8F (EUC) and two EUC bytes: a character of JIS X 0212, which the fonts
// lack. Like a pair, it takes its third byte whatever it is.
inline void takeSingleShift3(const LineSource& line, LinePlace& at) {
  const int next = readValue<false>(line.reader, line.stream);
  if (isEucByte(next)) {
    readValue<false>(line.reader, line.stream);
    putGeta(line.text, at.column);
    ++line.notPrintable;
    at.column += 2;
    return;
  }
  putAlone(line, at);
  readAgain(line, at, next);
}

// A value that is neither plain, a line end nor a two-byte character's
// first byte: the rarer ones.
inline void takeOther(const LineSource& line, LineShape shape, LinePlace& at, ByteClass c, int value) {
  switch (c) {
    case ByteClass::Nul:
      line.text[at.column++] = kBlank;
      return;
    case ByteClass::Control:
      line.text[at.column++] = kBlank;
      ++line.notPrintable;
      return;
    case ByteClass::Tab:
      at.column = layTab(line.text, at.column, shape.tabWidth, at.owed);
      return;
    case ByteClass::HalfWidth:
      putHalfWidth(line, at, value);
      return;
    case ByteClass::HighAlone:
      putAlone(line, at);
      return;
    case ByteClass::SingleShift:
      takeSingleShift(line, at);
      return;
    case ByteClass::SingleShift3:
      takeSingleShift3(line, at);
      return;
    case ByteClass::Plain:
    case ByteClass::LineEnd:
    case ByteClass::Lead:
      return;
  }
}

// One display line of Shift-JIS or EUC. Everything it calls but the rarer
// values is inline in it: the loop sees every byte of the source.
template <bool kSjis>
[[gnu::flatten]] DisplayLineRead readLine(DecoderState& state, LineShape shape, DisplayLineBuffer& buffer,
                                          SourceStream& stream) {
  JisReaderState& reader = kSjis ? state.sjis : state.euc;
  int& pendingBlanks = kSjis ? state.sjisPendingBlanks : state.eucPendingBlanks;
  const LineSource line{reader, stream, buffer.text, buffer.halfWidth, buffer.extras, state.notPrintable, shape.width};
  std::uint8_t* const text = buffer.text;
  const int width = shape.width;
  const ClassTable& classes = kSjis ? kSjisClasses : kEucClasses;
  // A local, so that the byte stores below cannot force it back to memory.
  LinePlace at{0, 0, pendingBlanks};
  bool endOfInput = false;
  // Every pass starts with the column below the width. A two-byte
  // character is completed in the same pass, so its second byte may land
  // on column `width`, and the terminator after it still fits.
  while (at.column < width) {
    if (at.owed > 0) {
      at.column = layOwed(text, at.column, width, at.owed, kBlank);
      continue;
    }
    if (!reader.jisMode && !reader.pending) {
      // In one-byte mode the reader passes line feeds and tabs through unchanged.
      PlainStop stop;
      at.column += copyPlainRun(stream, text + at.column, width - at.column, stop);
      if (stop == PlainStop::LineFeed) break;
      if (stop == PlainStop::Tab) {
        at.column = layTab(text, at.column, shape.tabWidth, at.owed);
        continue;
      }
      if (at.column >= width) break;
    }
    const int value = readValue<kSjis>(reader, stream);
    const ByteClass c = classes.of[value + 1];
    if (c == ByteClass::Plain) {
      text[at.column++] = static_cast<std::uint8_t>(value);
      continue;
    }
    if (c == ByteClass::LineEnd) {
      endOfInput = value == SourceStream::kEnd;
      break;
    }
    if (c == ByteClass::Lead) {
      text[at.column] = static_cast<std::uint8_t>(value);
      completePair<kSjis>(reader, stream, text, at.column, buffer.extras, state.notPrintable);
      at.column += 2;
      continue;
    }
    // The rarer values work on a copy of the place, so that the loop's own
    // stays in registers.
    LinePlace other = at;
    takeOther(line, shape, other, c, value);
    at = other;
  }
  pendingBlanks = at.owed;
  return finishLine(text, buffer.halfWidth, width, at.column, at.halfWidthEnd, endOfInput, pendingBlanks);
}

}  // namespace

DisplayLineRead readDisplayLine(DecoderState& state, const DecodingOptions& options, int width, DisplayLineBuffer& line,
                                SourceStream& stream) {
  // The buffers hold kMaxDisplayWidth columns; a width below 1 could never
  // take a character and would return empty lines forever.
  const LineShape shape{std::clamp(width, 1, kMaxDisplayWidth), options.tabWidth >= 1 ? options.tabWidth : 1};
  line.extras.count = 0;
  switch (options.code) {
    case InputCode::Utf8:
      return readUtf8Line(state, shape, line, stream);
    case InputCode::ShiftJis:
      return readLine<true>(state, shape, line, stream);
    case InputCode::Euc:
      break;
  }
  return readLine<false>(state, shape, line, stream);
}

}  // namespace tavox
