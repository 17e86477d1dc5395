// formatFile: one source into numbered, paginated PostScript pages.
#include <algorithm>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <ctime>
#include <memory>

#include "base/file_name.h"
#include "base/system.h"
#include "decoding/decoding.h"
#include "decoding/utf8_detection.h"
#include "formatter/date_text.h"
#include "formatter/line_prefix.h"
#include "formatter/plain_line.h"
#include "formatter/run.h"
#include "kanji/kanji.h"
#include "postscript/postscript.h"

namespace tavox {

namespace {

// Twice the widest display line, so that every character could be escaped.
constexpr int kOutputBytes = 2 * kDisplayTextBytes + 32;  // + a block copied whole

std::unique_ptr<SourceStream> openSource(RunContext& run, const char* name) {
  if (name[0] != '\0') return SourceStream::open(name);
  auto stream = std::make_unique<SourceStream>(run.standardInputFd, false);
  const std::string& peek = run.standardInputPeek;
  stream->preload(reinterpret_cast<const std::uint8_t*>(peek.data()), peek.size());
  run.standardInputPeek.clear();
  return stream;
}

std::time_t sourceTime(const RunContext& run, const char* name, const SourceStream& stream) {
  std::time_t modified;
  if (name[0] != '\0' && system::modificationTime(stream.fd(), &modified)) return modified;
  return run.clock ? run.clock() : std::time(nullptr);
}

// How the text of a line treats each byte value.
enum ByteClass : std::uint8_t { kVisible, kBlank, kEscaped, kFormFeed, kTwoByte, kEnd };

constexpr std::array<std::uint8_t, 256> makeByteClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) classes[c] = c >= 0x80 ? kTwoByte : kVisible;
  classes[' '] = kBlank;
  classes['\\'] = classes['('] = classes[')'] = kEscaped;
  classes['\f'] = kFormFeed;
  classes[0] = kEnd;
  return classes;
}
constexpr std::array<std::uint8_t, 256> kByteClasses = makeByteClasses();

// Bytes that need more than a copy: a parenthesis, a backslash, a form
// feed, a NUL (the terminator) or a byte of 0x80 and above.
//
// nextAttention returns the offset, 0 to kScanWidth - 1, of the first such
// byte among the kScanWidth bytes at `bytes`, or kScanWidth when there is
// none. It may read all kScanWidth bytes.
#if defined(__SSE2__)
constexpr int kScanWidth = 16;
inline int nextAttention(const std::uint8_t* bytes) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // "(" and ")" differ only in the lowest bit: one comparison finds both.
  const __m128i parenthesis = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8('('));
  const __m128i special =
      _mm_or_si128(_mm_or_si128(parenthesis, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\f')), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
  // movemask takes the top bit of every byte: the special ones, and every byte of 0x80 and above.
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, v)));
  return mask == 0 ? kScanWidth : std::countr_zero(mask);
}
#else
constexpr int kScanWidth = 8;
inline int nextAttention(const std::uint8_t* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  // Zero-byte tests may give false alarms above a true one; only the lowest bit is used.
  auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t mask = (word & kHigh) | zeroBytes(word) | zeroBytes(word ^ (kOnes * '\f')) |
                             zeroBytes((word & (kOnes * 0xFE)) ^ (kOnes * '(')) |
                             zeroBytes(word ^ (kOnes * '\\'));
  return mask == 0 ? kScanWidth : std::countr_zero(mask) >> 3;
}
#endif
static_assert(kScanWidth <= kScanSlack, "line buffers must allow a whole scan past the terminator");
static_assert(kRunLineSlack <= kScanSlack, "line buffers must allow a kanji run's scan past the terminator");

constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;

// What the text of a page's lines is written under.
struct PageText {
  const PageStyle& style;
  SheetPosition position;
  bool formFeedEndsPage;
};

// Writes the text part of one display line and records its Japanese runs,
// which stand where `at` says the line's text starts.
// Returns true when form feeds end pages and one ends this line.
bool writeLineText(RunContext& run, const PageText& page, DisplayLine& line, RunLine at) {
  std::uint8_t* text = line.text;
  char out[kOutputBytes];
  int o = 0;
  bool formFeedBreak = false;
  for (int k = 0;;) {
    // Copy a block at a time up to the next byte that needs attention; the
    // terminator is one, so a line always stops there.
    int n;
    while ((n = nextAttention(text + k)) == kScanWidth) {
      std::memcpy(out + o, text + k, kScanWidth);
      k += kScanWidth;
      o += kScanWidth;
    }
    std::memcpy(out + o, text + k, kScanWidth);
    k += n;
    o += n;
    const std::uint8_t c = text[k];
    switch (kByteClasses[c]) {
      case kEscaped:
        out[o] = '\\';
        out[o + 1] = static_cast<char>(c);
        o += 2;
        ++k;
        continue;
      case kFormFeed:
        if (!page.formFeedEndsPage) {
          out[o++] = ' ';
          writeFormFeedSeparator(run.doc, page.style, page.position, k + at.shift, text[k + 1] != 0);
        } else if (text[k + 1] == 0) {
          formFeedBreak = true;
          out[o++] = ' ';
        } else {
          out[o++] = '^';
        }
        ++k;
        continue;
      case kTwoByte: {
        int m = addKanjiRun(run.runs, at, text, k);
        if (m > 0) {
          std::memset(out + o, ' ', static_cast<std::size_t>(m));
          o += m;
          k += m;
        } else if (text[k] >= 0x80) {
          // No storage, and the byte is still not 7-bit: show it as it is.
          out[o++] = static_cast<char>(text[k]);
          ++k;
        }
        // Otherwise the bytes are now 7-bit: take the position again.
        continue;
      }
      default:
        break;
    }
    break;
  }
  // Trailing blanks are never written; what is left shows in Courier.
  int last = o - 1;
  for (std::uint64_t word; last >= 7; last -= 8) {
    std::memcpy(&word, out + last - 7, 8);
    if (word != kEightBlanks) break;
  }
  while (last >= 0 && out[last] == ' ') --last;
  if (last >= 0) {
    const auto length = static_cast<std::size_t>(last + 1);
    // Copied in whole blocks: `out` and the reserved room both allow the
    // overrun, which ") show\n" then covers or the next piece overwrites.
    char* p = run.doc.reserve(length + 8 + kScanWidth);
    p[0] = '(';
    for (std::size_t j = 0; j < length; j += kScanWidth) std::memcpy(p + 1 + j, out + j, kScanWidth);
    std::memcpy(p + 1 + length, ") show\n", 7);
    run.doc.commit(length + 8);
  } else {
    run.doc.put('\n');
  }
  // Blanks stand wherever no katakana does; they are passed over eight at a
  // time where the buffer surely holds eight more bytes. A word that holds
  // the terminator is never all blanks.
  const std::uint8_t* half = line.halfWidth;
  for (int j = 0;;) {
    for (std::uint64_t word; j + 8 <= kHalfWidthBytes; j += 8) {
      std::memcpy(&word, half + j, 8);
      if (word != kEightBlanks) break;
    }
    while (half[j] == ' ') ++j;
    if (half[j] == 0) break;
    int r = addHalfWidthRun(run.runs, at, half, j);
    j += r > 0 ? r : 1;
  }
  const ExtraChars& extras = *line.extras;
  for (int j = 0; j < extras.count; ++j) addExtraRun(run.runs, at, extras.at[j].column, extras.at[j].code);
  return formFeedBreak;
}

// "NextLine " and the number part: the number for a line that starts a
// source line, "(     ) show " for a continuation. Returns how many columns
// further right than usual the line's text, and all that is set over it,
// then stands: 1 from line 10,000, 2 from 100,000.
int writeLinePrefix(DocumentSink& doc, bool numbered, const LinePrefix* number) {
  if (!numbered) {
    doc.put("NextLine ");
  } else if (number == nullptr) {
    doc.put("NextLine (     ) show ");
  } else {
    number->write(doc);
    return number->overflow();
  }
  return 0;
}

}  // namespace

int formatFile(RunContext& run, const FormatterOptions& options, const char* name) {
  std::unique_ptr<SourceStream> stream = openSource(run, name);
  if (!stream) {
    run.msg.diagnostic("tavox : %s open error.\n", name);
    run.progress.sourceFailed = true;
    return 0;
  }
  const int pages = formatSource(run, options, name, *stream);
  if (stream->readError() != 0) reportReadError(run, name[0] != '\0' ? name : "standard input", stream->readError());
  return pages;
}

int formatSource(RunContext& run, const FormatterOptions& options, const char* name, SourceStream& stream) {
  const PageGeometry geometry = pageGeometry(options.format, options.extraLineSpace);
  DecodingOptions decoding = decodingOptions(options);
  if (!options.inputCodeGiven) {
    // No option named the code: the source's start says whether it is UTF-8.
    const std::uint8_t* start = nullptr;
    bool whole = false;
    const std::size_t size = stream.fillStart(&start, &whole);
    if (looksLikeUtf8(start, size, whole)) decoding.code = InputCode::Utf8;
  }
  if (!openLookAhead(run.lookAhead, run.msg, stream, run.decoders, decoding, geometry.lookAheadCapacity,
                     geometry.columns)) {
    run.progress.sourceFailed = true;
    return 0;
  }
  resetDecoders(run.decoders);
  const std::string date = dateText(sourceTime(run, name, stream));
  const int nominalLines = geometry.nominalLines;
  const int displayLines = geometry.displayLinesPerPage;
  const PageStyle style = pageStyle(options, run.logo);
  const SheetArrangement arrangement = style.arrangement();
  const RunPlacement placement = runPlacement(options);
  writePrologue(run.doc, run.frame, style, displayLines);
  const PageHeaderText headerText = pageHeaderText(style, date, displayName(name));

  DisplayLine line = nextDisplayLine(run.lookAhead);
  if (line.endOfInput) return 0;
  // The next line may be left unread in the stream until it is written:
  // most lines then go straight from the source's buffer into the document.
  // Whatever needs the line's text reads it first.
  bool lineUnread = false;
  const PlainLineShape plainShape{run.lookAhead.width, decoding.tabWidth >= 1 ? decoding.tabWidth : 1};
  auto advance = [&] {
    lineUnread = run.lookAhead.buffered == 0 && plainLineAhead(stream, run.decoders, decoding.code);
    if (lineUnread) {
      line.endOfInput = false;
    } else {
      line = nextDisplayLine(run.lookAhead);
    }
  };
  auto readUnread = [&] {
    if (lineUnread) line = nextDisplayLine(run.lookAhead);
    lineUnread = false;
  };

  // Private copy of the pending line while the look-ahead reuses its slot.
  std::uint8_t pendingText[kDisplayTextBytes + kScanSlack] = {};
  std::uint8_t pendingHalf[kHalfWidthBytes + 2] = {};
  ExtraChars pendingExtras;
  int sourceLineCount = 0;
  LinePrefix lineNumber;
  bool startsSourceLine = true;
  bool endOfInput = false;
  int pageIndex = 0;
  // Read once: the loops below test them for every line.
  const bool numbered = options.lineNumbers;
  const bool formFeedEndsPage = options.formFeedEndsPage;
  // A failed write ends the file at the page it happened on: nobody reads the rest.
  while (!endOfInput && !run.doc.failed()) {
    const PageText page{style, {run.progress.totalPages, pageIndex}, formFeedEndsPage};
    writePageHeader(run.doc, style, page.position, headerText);
    bool lookAheadDone = false;
    for (int i = 0; i < displayLines; ++i) {
      // Plain source lines go out in one batch up to where the page may
      // have to look ahead; the lines after the batch's last go on below as
      // after any line that ended its source line.
      PlainLines plain;
      const int batch = (formFeedEndsPage ? displayLines : nominalLines - 1) - i;
      const bool batchTried = lineUnread && startsSourceLine && batch > 0;
      if (batchTried) plain = writePlainLines(stream, run.doc, plainShape, numbered ? &lineNumber : nullptr, batch);
      bool formFeedBreak = false;
      bool wasComplete = true;
      if (plain.displayLines > 0) {
        sourceLineCount += plain.sourceLines;
        i += plain.displayLines - 1;
      } else {
        if (startsSourceLine) {
          ++sourceLineCount;
          lineNumber.increment();
        }
        const int shift = writeLinePrefix(run.doc, numbered, startsSourceLine ? &lineNumber : nullptr);
        // A line the batch just turned down is not plain.
        if (lineUnread && !batchTried && writePlainLine(stream, run.doc, plainShape)) {
          lineUnread = false;
        } else {
          readUnread();
          formFeedBreak = writeLineText(run, page, line, {i, shift});
          wasComplete = line.endsSourceLine;
        }
      }
      bool nextStartsSourceLine = wasComplete;

      advance();
      if (line.endOfInput) {
        endOfInput = true;
        break;
      }
      if (!wasComplete) {
        readUnread();
        if (line.text[0] == 0) {
          // A source line that exactly filled the width leaves an empty continuation.
          nextStartsSourceLine = true;
          advance();
          if (line.endOfInput) {
            endOfInput = true;
            break;
          }
        }
      }
      startsSourceLine = nextStartsSourceLine;

      if (formFeedEndsPage) {
        if (formFeedBreak) break;
        continue;
      }
      // At a page's nominal end the lines to come are read ahead: when they
      // would not fit in the room that is left, the page ends here.
      if (i + 1 >= nominalLines && startsSourceLine && !lookAheadDone && sourceLineCount % nominalLines == 0) {
        lookAheadDone = true;
        const int room = std::min(displayLines - (i + 1), geometry.keepWindow);
        // When the pending line and the room's lines after it surely come
        // (plain text holding that many line ends), they need not be read
        // to know that they do not fit. Where the look-ahead could not hold
        // them all it answers itself.
        if (lineUnread && room - 1 < run.lookAhead.capacity && plainLineEnds(stream, room + 1) == room + 1) break;
        readUnread();
        if (line.text != pendingText) {
          std::memcpy(pendingText, line.text, kDisplayTextBytes);
          std::memcpy(pendingHalf, line.halfWidth, kHalfWidthBytes);
          pendingExtras.count = line.extras->count;
          std::memcpy(pendingExtras.at, line.extras->at,
                      sizeof(ExtraChar) * static_cast<std::size_t>(line.extras->count));
        }
        line.text = pendingText;
        line.halfWidth = pendingHalf;
        line.extras = &pendingExtras;
        int n = fillLookAhead(run.lookAhead, room - 1);
        if (n > room - 1) break;
      }
    }
    run.doc.put("restore\n");
    writeKanjiRuns(run.runs, run.doc, placement);
    writeHalfWidthRuns(run.runs, run.doc, placement);
    writeExtraRuns(run.runs, run.doc, placement);
    if (endsSheet(arrangement, page.position, endOfInput)) writeShowpage(run.doc);
    run.runs.resetPage();
    ++pageIndex;
  }
  return countsSheets(arrangement) ? (pageIndex + 1) / 2 : pageIndex;
}

}  // namespace tavox
