// The display line reader: one display line per call, with tabs expanded,
// long source lines wrapped at the width, half-width katakana moved into
// the parallel buffer and every two-byte character as an EUC pair, from
// Shift-JIS, EUC, 7-bit JIS or UTF-8.
#include <cstdint>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decoding/decoding.h"
#include "decoding/jis0208_table.h"
#include "decoding/jis_char_reader.h"
#include "formatter/run_context.h"

namespace tavox {

namespace {

constexpr std::uint8_t kBlank = 0x20;

// What a value read means to the display line, looked up per byte.
enum class ByteClass : std::uint8_t { Plain, Nul, LineEnd, Tab, Lead, HalfWidth, SingleShift };

constexpr bool isSjisLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool isSjisTrail(int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
constexpr bool isEucHalfWidth(int v) { return v > 0xA0 && v < 0xE0; }

// Indexed by the value read + 1, so that the end of input (-1) has a slot.
template <typename Class>
struct ClassTableOf {
  Class of[257];
};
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
    } else if (sjis) {
      if (v >= 0xA0 && v <= 0xDF) c = ByteClass::HalfWidth;
      else if (isSjisLead(v)) c = ByteClass::Lead;
    } else {
      if (v == 0x8E) c = ByteClass::SingleShift;
      else if (v >= 0x80) c = ByteClass::Lead;
    }
    table.of[v + 1] = c;
  }
  return table;
}

constexpr ClassTable kSjisClasses = makeClassTable(true);
constexpr ClassTable kEucClasses = makeClassTable(false);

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

// True when all eight bytes of the word lie in 0x20..0x7E.
inline bool allPlain(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t below = (word - kOnes * 0x20) & ~word;  // a byte under 0x20
  const std::uint64_t above = (word + kOnes * 0x01) | word;   // a byte of 0x7F or more
  return ((below | above) & kHigh) == 0;
}

// Copies the run of plain bytes that begins at the stream's position, up to
// `room` columns. Only valid in one-byte mode with nothing pending.
inline int copyPlainRun(SourceStream& stream, std::uint8_t* text, int room) {
  const std::uint8_t* bytes = nullptr;
  std::size_t n = stream.available(&bytes);
  if (n > static_cast<std::size_t>(room)) n = static_cast<std::size_t>(room);
  std::size_t k = 0;
#if defined(__SSE2__)
  // Sixteen at a time: a signed byte above 0x1F and below 0x7F is plain.
  const __m128i low = _mm_set1_epi8(0x1F);
  const __m128i high = _mm_set1_epi8(0x7F);
  while (k + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    const __m128i plain = _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmplt_epi8(v, high));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu;
    if (other != 0) {
      const auto run = static_cast<std::size_t>(std::countr_zero(other));
      std::memcpy(text + k, bytes + k, run);
      stream.consume(k + run);
      return static_cast<int>(k + run);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + k), v);
    k += 16;
  }
#endif
  for (std::uint64_t word; k + 8 <= n; k += 8) {
    std::memcpy(&word, bytes + k, 8);
    if (!allPlain(word)) break;
    std::memcpy(text + k, &word, 8);
  }
  while (k < n && kPlain.of[bytes[k]]) {
    text[k] = bytes[k];
    ++k;
  }
  stream.consume(k);
  return static_cast<int>(k);
}

// The text never holds a NUL before its terminator: callers measure it with
// strlen, so a NUL from the input would hide the rest of the line.
inline std::uint8_t storable(std::uint8_t byte) { return byte != 0 ? byte : kBlank; }

// The path's reader, inline: it sees every byte of the source.
template <bool kSjis>
inline int readValue(JisReaderState& reader, SourceStream& stream) {
  if constexpr (kSjis) {
    return jis::readChar<jis::SjisForm>(reader, stream);
  } else {
    return jis::readChar<jis::EucForm>(reader, stream);
  }
}

// Completes the two-byte character whose first byte stands at text[i]: the
// value read next is its second byte whatever it is (a line feed too; the end
// of input leaves 0xFF). A valid Shift-JIS pair becomes its EUC pair.
template <bool kSjis>
inline void completePair(JisReaderState& reader, SourceStream& stream, std::uint8_t* text, int i) {
  const auto second = static_cast<std::uint8_t>(readValue<kSjis>(reader, stream));
  text[i + 1] = storable(second);
  if constexpr (kSjis) {
    if (isSjisTrail(second)) {
      std::uint8_t lead = text[i];
      std::uint8_t trail = second;
      sjisToEuc(lead, trail, lead, trail);
      // Leads above 0xEF have no EUC form; their arithmetic can give 0.
      text[i] = storable(lead);
      text[i + 1] = trail;
    }
  }
}

// The end of every path: the completion flag, the owed blank of a two-byte
// character completed beyond the width, the terminators and the result.
inline int finishLine(std::uint8_t* text, std::uint8_t* halfWidth, int width, int i, int h, bool endOfInput,
                      int& pendingBlanks, int* complete) {
  if (i == 0 && endOfInput) return 0;
  if (i < width) {
    *complete = 1;
  } else {
    *complete = 0;
    // A two-byte character completed one column beyond the width: the next
    // display line begins with one extra blank to keep the columns aligned.
    if (i != width) ++pendingBlanks;
  }
  text[i] = 0;
  halfWidth[h] = 0;
  return i + 1;
}

template <bool kSjis>
int readLine(JisReaderState& reader, int& pendingBlanks, int tabWidth, std::uint8_t* text,
             std::uint8_t* halfWidth, int width, SourceStream& stream, int* complete) {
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

  // Every pass starts with i below the width. A two-byte character is
  // completed in the same pass, so its second byte may land on column
  // `width`, and the terminator after it still fits.
  while (i < width) {
    if (owed > 0) {
      const int n = owed < width - i ? owed : width - i;
      std::memset(text + i, kBlank, static_cast<std::size_t>(n));
      i += n;
      owed -= n;
      continue;
    }
    if (reader.jisMode == 0 && reader.pending == 0) {
      i += copyPlainRun(stream, text + i, width - i);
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
      case ByteClass::Tab:
        // The tab and the blanks it owes reach the next multiple of
        // tabWidth, counted from the start of this display line; blanks
        // that do not fit begin the next display line.
        owed = tabWidth - i % tabWidth - 1;
        text[i++] = kBlank;
        break;
      case ByteClass::Lead:
        text[i] = static_cast<std::uint8_t>(value);
        completePair<kSjis>(reader, stream, text, i);
        i += 2;
        break;
      case ByteClass::HalfWidth:
        putHalfWidth(value);
        break;
      case ByteClass::SingleShift: {
        const int next = readValue<false>(reader, stream);
        if (isEucHalfWidth(next)) {
          putHalfWidth(next);
          break;
        }
        // 0x8E stays a one-byte character and `next` is read again as the
        // next character. It goes back through the reader's pending slot,
        // as it was already decoded (escape sequences and two-byte mode done).
        text[i++] = 0x8E;
        if (!reader.pending) {
          reader.pending = 1;
          reader.pendingByte = next;
        } else if (i < width) {
          // `next` opened a 7-bit JIS pair whose second byte is pending:
          // read again it would be a lead byte, so it is taken as one now.
          text[i] = static_cast<std::uint8_t>(next);
          completePair<false>(reader, stream, text, i);
          i += 2;
        } else {
          stream.unget(next);  // line full: the stream's own push-back
        }
        break;
      }
      case ByteClass::Plain:
      case ByteClass::LineEnd:
        break;
    }
  }

  pendingBlanks = owed;
  return finishLine(text, halfWidth, width, i, h, endOfInput, pendingBlanks, complete);
}

// The UTF-8 path. ASCII is taken as it is (no escape sequences: a UTF-8
// source has no two-byte mode); every other character is decoded and looked
// up: a character of JIS X 0208 becomes its EUC pair, a half-width katakana
// goes to the half-width buffer, any other character becomes the geta mark.
// An invalid or truncated sequence leaves one "?" per byte it spans.
enum class Utf8Class : std::uint8_t { Plain, Nul, LineEnd, Tab, Lead2, Lead3, Lead4, Invalid };

constexpr ClassTableOf<Utf8Class> makeUtf8Classes() {
  ClassTableOf<Utf8Class> table{};
  for (int v = -1; v <= 0xFF; ++v) {
    Utf8Class c = Utf8Class::Plain;
    if (v == SourceStream::kEnd || v == '\n') c = Utf8Class::LineEnd;
    else if (v == 0) c = Utf8Class::Nul;
    else if (v == '\t') c = Utf8Class::Tab;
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

// Takes plain bytes and whole two- and three-byte sequences of JIS X 0208
// characters and half-width katakana straight from the stream's buffer,
// from column i up to the width (a two-byte character begun on the last
// column is completed beyond it, as everywhere). Stops at anything else, at
// a sequence the buffer does not hold whole, and at the width; returns the
// new column. Only valid with nothing owed and nothing pushed back.
inline int copyUtf8Run(SourceStream& stream, std::uint8_t* text, std::uint8_t* halfWidth, int i, int width,
                       int& h) {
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
        if (!allPlain(word)) break;
        std::memcpy(text + i, &word, 8);
      }
      continue;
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
    // Surrogates have no entry: they fall to the slow path with every
    // character the table lacks.
    const std::uint16_t code = utf8::jisOf(codePoint);
    if (code == 0) break;
    // Kanji and katakana mix freely in Japanese text, so both are stored
    // without a branch: a two-byte character as its EUC pair, a katakana as
    // a blank with its byte in the half-width buffer. The byte after a
    // katakana is overwritten by whatever follows it, or by the terminator.
    const bool wide = code > 0xFF;
    text[i] = wide ? static_cast<std::uint8_t>(code >> 8 | 0x80) : kBlank;
    text[i + 1] = static_cast<std::uint8_t>(code | 0x80);
    halfWidth[i] = wide ? kBlank : static_cast<std::uint8_t>(code);
    i += wide ? 2 : 1;
    h = wide ? h : i;
    k += length;
  }
  stream.consume(k);
  return i;
}

int readUtf8Line(Utf8ReaderState& reader, int& pendingBlanks, int tabWidth, std::uint8_t* text,
                 std::uint8_t* halfWidth, int width, SourceStream& stream, int* complete) {
  int owed = pendingBlanks;
  int marks = reader.owedMarks;
  // A byte order mark is skipped only as the first character of a source:
  // in the source's first call, before anything else was stored.
  bool byteOrderMarkAllowed = reader.atSourceStart != 0;
  reader.atSourceStart = 0;
  std::memset(halfWidth, kBlank, static_cast<std::size_t>(width));
  int i = 0;
  int h = 0;
  bool endOfInput = false;

  while (i < width) {
    if (owed > 0) {
      const int n = owed < width - i ? owed : width - i;
      std::memset(text + i, kBlank, static_cast<std::size_t>(n));
      i += n;
      owed -= n;
      continue;
    }
    if (marks > 0) {
      // One "?" per byte of an invalid sequence, wrapped like any other
      // one-column characters.
      const int n = marks < width - i ? marks : width - i;
      std::memset(text + i, kMark, static_cast<std::size_t>(n));
      i += n;
      marks -= n;
      continue;
    }
    i = copyUtf8Run(stream, text, halfWidth, i, width, h);
    if (i >= width) break;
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
      case Utf8Class::Tab:
        owed = tabWidth - i % tabWidth - 1;
        text[i++] = kBlank;
        continue;
      case Utf8Class::Invalid:
        text[i++] = kMark;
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
      continue;
    }
    std::uint16_t code = utf8::jisOf(static_cast<std::uint32_t>(codePoint));
    if (code > 0xFF) {
      text[i] = static_cast<std::uint8_t>(code >> 8 | 0x80);
      text[i + 1] = static_cast<std::uint8_t>(code | 0x80);
      i += 2;
    } else if (code != 0) {
      halfWidth[i] = static_cast<std::uint8_t>(code);
      text[i] = kBlank;
      h = ++i;
    } else if (codePoint == static_cast<std::int32_t>(kByteOrderMark) && byteOrderMarkAllowed && i == 0) {
      byteOrderMarkAllowed = false;
    } else {
      code = kGeta;
      text[i] = static_cast<std::uint8_t>(code >> 8 | 0x80);
      text[i + 1] = static_cast<std::uint8_t>(code | 0x80);
      i += 2;
    }
  }
  pendingBlanks = owed;
  reader.owedMarks = marks;
  return finishLine(text, halfWidth, width, i, h, endOfInput, pendingBlanks, complete);
}

}  // namespace

int readDisplayLine(RunContext& run, std::uint8_t* text, std::uint8_t* halfWidth, int width,
                    SourceStream& stream, int* complete) {
  // The buffers hold kMaxDisplayWidth columns; a width below 1 could never
  // take a character and would return empty lines forever.
  if (width > kMaxDisplayWidth) width = kMaxDisplayWidth;
  if (width < 1) width = 1;
  const int tabWidth = run.settings.tabWidth >= 1 ? run.settings.tabWidth : 1;
  DecoderState& d = run.decoders;
  if (run.settings.utf8Input == 1) {
    return readUtf8Line(d.utf8, d.utf8PendingBlanks, tabWidth, text, halfWidth, width, stream, complete);
  }
  if (run.settings.sjisInput == 1) {
    return readLine<true>(d.sjis, d.sjisPendingBlanks, tabWidth, text, halfWidth, width, stream, complete);
  }
  return readLine<false>(d.euc, d.eucPendingBlanks, tabWidth, text, halfWidth, width, stream, complete);
}

}  // namespace tavox
