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


template <bool kSjis>
DisplayLineRead readLine(DecoderState& state, LineShape shape, DisplayLineBuffer& line, SourceStream& stream) {
  JisReaderState& reader = kSjis ? state.sjis : state.euc;
  int& pendingBlanks = kSjis ? state.sjisPendingBlanks : state.eucPendingBlanks;
  int& notPrintable = state.notPrintable;
  std::uint8_t* const text = line.text;
  std::uint8_t* const halfWidth = line.halfWidth;
  ExtraChars& extras = line.extras;
  const int width = shape.width;
  const int tabWidth = shape.tabWidth;
  const ClassTable& classes = kSjis ? kSjisClasses : kEucClasses;
  // Kept in a local so that the byte stores below cannot force it back to memory.
  int owed = pendingBlanks;
  // The half-width buffer is blank up to h, its terminator; blanks are laid
  // only when a katakana lands beyond h, as most lines hold none.
  int i = 0;
  int h = 0;
  auto putHalfWidth = [&](int value) {
    std::memset(halfWidth + h, kBlank, static_cast<std::size_t>(i - h));
    halfWidth[i] = static_cast<std::uint8_t>(value);
    text[i] = kBlank;
    h = ++i;
  };
  bool endOfInput = false;
  // A byte that begins no character: a blank in its column, not printable.
  auto putAlone = [&] {
    text[i++] = kBlank;
    ++notPrintable;
  };
  // A value read past a byte that began no character, read again as the
  // next character. It goes back through the reader's pending slot, as it
  // was already decoded (escape sequences and two-byte mode done).
  auto readAgain = [&](int next) {
    if (!reader.pending) {
      reader.pending = true;
      reader.pendingByte = next;
    } else if (next == jis::kEscape) {
      // An escape that a line end cut short: the bytes after it wait in
      // the pending slot and the stream, so it takes its blank now, or
      // on a full line the next line's first column.
      ++notPrintable;
      if (i < width) {
        text[i++] = kBlank;
      } else {
        ++owed;
      }
    } else if (i < width) {
      // `next` opened a 7-bit JIS pair whose second byte is pending:
      // read again it would be a lead byte, so it is taken as one now.
      text[i] = static_cast<std::uint8_t>(next);
      completePair<false>(reader, stream, text, i, extras, notPrintable);
      i += 2;
    } else {
      stream.unget(next);  // line full: the stream's own push-back
    }
  };

  // Every pass starts with i below the width. A two-byte character is
  // completed in the same pass, so its second byte may land on column
  // `width`, and the terminator after it still fits.
  while (i < width) {
    if (owed > 0) {
      i = layOwed(text, i, width, owed, kBlank);
      continue;
    }
    if (!reader.jisMode && !reader.pending) {
      // In one-byte mode the reader passes line feeds and tabs through unchanged.
      PlainStop stop;
      i += copyPlainRun(stream, text + i, width - i, stop);
      if (stop == PlainStop::LineFeed) break;
      if (stop == PlainStop::Tab) {
        i = layTab(text, i, tabWidth, owed);
        continue;
      }
      if (i >= width) break;
    }
    const int value = readValue<kSjis>(reader, stream);
    const ByteClass c = classes.of[value + 1];
    if (c == ByteClass::Plain) {
      text[i++] = static_cast<std::uint8_t>(value);
      continue;
    }
    if (c == ByteClass::LineEnd) {
      endOfInput = value == SourceStream::kEnd;
      break;
    }
    switch (c) {
      case ByteClass::Nul:
        text[i++] = kBlank;
        break;
      case ByteClass::Control:
        text[i++] = kBlank;
        ++notPrintable;
        break;
      case ByteClass::Tab:
        i = layTab(text, i, tabWidth, owed);
        break;
      case ByteClass::Lead:
        text[i] = static_cast<std::uint8_t>(value);
        completePair<kSjis>(reader, stream, text, i, extras, notPrintable);
        i += 2;
        break;
      case ByteClass::HalfWidth:
        putHalfWidth(value);
        break;
      case ByteClass::HighAlone:
        putAlone();
        break;
      case ByteClass::SingleShift: {
        const int next = readValue<false>(reader, stream);
        if (isEucHalfWidth(next)) {
          putHalfWidth(next);
          break;
        }
        // 0x8E before anything but a half-width katakana begins nothing;
        // `next` is read again as the next character.
        putAlone();
        readAgain(next);
        break;
      }
      case ByteClass::SingleShift3: {
        // 0x8F and two EUC bytes: a character of JIS X 0212, which the
        // fonts lack. Like a pair, it takes its third byte whatever it is.
        const int next = readValue<false>(reader, stream);
        if (isEucByte(next)) {
          readValue<false>(reader, stream);
          putGeta(text, i);
          ++notPrintable;
          i += 2;
          break;
        }
        putAlone();
        readAgain(next);
        break;
      }
      case ByteClass::Plain:
      case ByteClass::LineEnd:
        break;
    }
  }

  pendingBlanks = owed;
  return finishLine(text, halfWidth, width, i, h, endOfInput, pendingBlanks);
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
