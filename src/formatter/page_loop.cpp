// formatFile: one source into numbered, paginated pages, described to the
// run's page writer.
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>

#include "base/byte_scan.h"
#include "base/file_name.h"
#include "base/system.h"
#include "decoding/decoding.h"
#include "decoding/utf8_detection.h"
#include "formatter/date_text.h"
#include "formatter/plain_line.h"
#include "formatter/run.h"
#include "kanji/kanji.h"
#include "pages/page_writer.h"

namespace tavox {

namespace {

// The widest display line, a block copied whole past it and the slack a
// writer may read after it.
constexpr int kOutputBytes = kDisplayTextBytes + 32 + kDescribedTextSlack;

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
enum ByteClass : std::uint8_t { kVisible, kBlank, kFormFeed, kTwoByte, kEnd };

constexpr std::array<std::uint8_t, 256> makeByteClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) classes[c] = c >= 0x80 ? kTwoByte : kVisible;
  classes[' '] = kBlank;
  classes['\f'] = kFormFeed;
  classes[0] = kEnd;
  return classes;
}
constexpr std::array<std::uint8_t, 256> kByteClasses = makeByteClasses();

static_assert(scan::kTextBlock <= kLineScanSlack, "line buffers must allow a whole scan past the terminator");
static_assert(kRunLineSlack <= kLineScanSlack, "line buffers must allow a kanji run's scan past the terminator");

constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;

// The first byte from `j` on that is not a blank, in a display line's
// half-width buffer: a block at a time where the buffer surely holds a
// whole block more. The terminator is never a blank.
inline int firstNonBlank(const std::uint8_t* half, int j) {
  for (; j + scan::kTextBlock <= kHalfWidthBytes; j += scan::kTextBlock) {
    const int n = scan::firstNonBlank(half + j);
    if (n < scan::kTextBlock) return j + n;
  }
  while (half[j] == ' ') ++j;
  return j;
}

// What the text of a page's lines is written under.
struct PageText {
  bool formFeedEndsPage;
};

// The most form feeds a display line can hold: one per column.
constexpr int kMaxFormFeeds = kMaxDisplayWidth;

// Describes one display line after its label (`line` holds the label):
// its text, its form feeds, and its Japanese runs, recorded for the page's
// end where `at` says the line's text starts. Returns true when form feeds
// end pages and one ends this line.
bool describeLineText(RunContext& run, const PageText& page, DisplayLine& displayLine, RunLine at, TextLine& line) {
  std::uint8_t* text = displayLine.buffer->text;
  char out[kOutputBytes];
  FormFeedMark formFeeds[kMaxFormFeeds];
  int formFeedCount = 0;
  int o = 0;
  // Only blanks stand from shownEnd to o: the Japanese runs' places and
  // blank form feeds. Trailing blanks are then sought from there, not over
  // a whole line of Japanese.
  int shownEnd = 0;
  bool formFeedBreak = false;
  for (int k = 0;;) {
    // Copy a block at a time up to the next byte that needs attention; the
    // terminator is one, so a line always stops there.
    const int copiedFrom = o;
    int n;
    while ((n = scan::firstTextAttention(text + k)) == scan::kTextBlock) {
      std::memcpy(out + o, text + k, scan::kTextBlock);
      k += scan::kTextBlock;
      o += scan::kTextBlock;
    }
    std::memcpy(out + o, text + k, scan::kTextBlock);
    k += n;
    o += n;
    if (o != copiedFrom) shownEnd = o;
    const std::uint8_t c = text[k];
    switch (kByteClasses[c]) {
      case kFormFeed:
        if (!page.formFeedEndsPage) {
          out[o++] = ' ';
          if (formFeedCount < kMaxFormFeeds) formFeeds[formFeedCount++] = {k + at.shift, text[k + 1] != 0};
        } else if (text[k + 1] == 0) {
          formFeedBreak = true;
          out[o++] = ' ';
        } else {
          out[o++] = '^';
          shownEnd = o;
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
          shownEnd = o;
          ++k;
        }
        // Otherwise the bytes are now 7-bit: take the position again.
        continue;
      }
      case kVisible:
        // "\", "(" and ")", which the writer's strings may escape.
        out[o++] = static_cast<char>(c);
        shownEnd = o;
        line.hasEscapes = true;
        ++k;
        continue;
      default:
        break;
    }
    break;
  }
  // Trailing blanks are never shown.
  int last = shownEnd - 1;
  for (std::uint64_t word; last >= 7; last -= 8) {
    std::memcpy(&word, out + last - 7, 8);
    if (word != kEightBlanks) break;
  }
  while (last >= 0 && out[last] == ' ') --last;
  line.text = {out, static_cast<std::size_t>(last + 1)};
  line.formFeeds = {formFeeds, static_cast<std::size_t>(formFeedCount)};
  run.writer->line(line);
  // Blanks stand wherever no katakana does.
  const std::uint8_t* half = displayLine.buffer->halfWidth;
  for (int j = 0;;) {
    j = firstNonBlank(half, j);
    if (half[j] == 0) break;
    int r = addHalfWidthRun(run.runs, at, half, j);
    j += r > 0 ? r : 1;
  }
  const ExtraChars& extras = displayLine.buffer->extras;
  for (int j = 0; j < extras.count; ++j) addExtraRun(run.runs, at, extras.at[j].column, extras.at[j].code);
  return formFeedBreak;
}

// The display lines of one source as the page loop takes them: one at a
// time, or plain source lines in a batch. The next line may be left unread
// in the stream until it is written: most lines then go straight from the
// source's buffer into the document. Whatever needs the line's text reads
// it first.
class LineCursor {
 public:
  LineCursor(RunContext& run, SourceStream& stream, PlainLineShape shape, InputCode code, bool numbered)
      : run_(run), stream_(stream), shape_(shape), code_(code), numbered_(numbered) {}

  // Takes the first line; false when the source holds none.
  bool start() {
    line_ = nextDisplayLine(run_.lookAhead);
    atEnd_ = line_.endOfInput;
    return !atEnd_;
  }
  bool atEnd() const { return atEnd_; }
  bool startsSourceLine() const { return startsSourceLine_; }
  int sourceLines() const { return sourceLines_; }

  struct Written {
    int displayLines = 1;
    bool formFeedBreak = false;  // form feeds end pages and one ended the line
  };
  // Writes the line at `row` of the page, or as many plain source lines as
  // fit in `batchRoom` display lines, and moves past what it wrote.
  Written write(const PageText& page, int row, int batchRoom);

  // At a page's nominal end: whether the lines to come, which the page
  // keeps together, would not fit in the `room` display lines it has left.
  bool overflows(int room);

 private:
  void advance() {
    lineUnread_ = run_.lookAhead.buffered == 0 && plainLineAhead(stream_, run_.decoders, code_);
    if (lineUnread_) {
      line_.endOfInput = false;
    } else {
      line_ = nextDisplayLine(run_.lookAhead);
    }
  }
  void readUnread() {
    if (lineUnread_) line_ = nextDisplayLine(run_.lookAhead);
    lineUnread_ = false;
  }
  // Past a line that was written whole (`complete`: it ended its source line).
  void moveOn(bool complete);
  // Keeps the line in the cursor's own buffers while the look-ahead reuses its slot.
  void keepLine();

  RunContext& run_;
  SourceStream& stream_;
  const PlainLineShape shape_;
  const InputCode code_;
  const bool numbered_;
  DisplayLine line_;
  bool lineUnread_ = false;
  bool startsSourceLine_ = true;
  bool atEnd_ = false;
  int sourceLines_ = 0;
  DisplayLineBuffer kept_;
};

LineCursor::Written LineCursor::write(const PageText& page, int row, int batchRoom) {
  Written written;
  bool complete = true;
  PlainLines plain;
  if (lineUnread_ && startsSourceLine_) {
    // Plain lines up to the batch's room; past it, where the page may end,
    // one line at a time.
    const PlainLineBatch batch{stream_, shape_, row, numbered_, sourceLines_ + 1LL, batchRoom > 0 ? batchRoom : 1};
    plain = run_.writer->plainLines(batch);
  }
  if (plain.displayLines > 0) {
    sourceLines_ += plain.sourceLines;
    written.displayLines = plain.displayLines;
  } else {
    TextLine line;
    line.row = row;
    if (startsSourceLine_) ++sourceLines_;
    if (!numbered_) {
      line.label = LineLabel::None;
    } else if (startsSourceLine_) {
      line.label = LineLabel::Number;
      line.number = sourceLines_;
    } else {
      line.label = LineLabel::Continuation;
    }
    readUnread();
    written.formFeedBreak = describeLineText(run_, page, line_, {row, line.shift()}, line);
    complete = line_.endsSourceLine;
  }
  moveOn(complete);
  return written;
}

void LineCursor::moveOn(bool complete) {
  bool nextStartsSourceLine = complete;
  advance();
  if (line_.endOfInput) {
    atEnd_ = true;
    return;
  }
  if (!complete) {
    readUnread();
    if (line_.buffer->text[0] == 0) {
      // A source line that exactly filled the width leaves an empty continuation.
      nextStartsSourceLine = true;
      advance();
      if (line_.endOfInput) {
        atEnd_ = true;
        return;
      }
    }
  }
  startsSourceLine_ = nextStartsSourceLine;
}

bool LineCursor::overflows(int room) {
  // When the pending line and the room's lines after it surely come (plain
  // text holding that many line ends), they need not be read to know that
  // they do not fit. Where the look-ahead could not hold them all it
  // answers itself.
  if (lineUnread_ && room - 1 < run_.lookAhead.capacity && plainLineEnds(stream_, room + 1) == room + 1) return true;
  readUnread();
  keepLine();
  return fillLookAhead(run_.lookAhead, room - 1) > room - 1;
}

void LineCursor::keepLine() {
  if (line_.buffer == &kept_) return;
  const DisplayLineBuffer& from = *line_.buffer;
  std::memcpy(kept_.text, from.text, kDisplayTextBytes);
  std::memcpy(kept_.halfWidth, from.halfWidth, kHalfWidthBytes);
  kept_.extras.count = from.extras.count;
  std::memcpy(kept_.extras.at, from.extras.at, sizeof(ExtraChar) * static_cast<std::size_t>(from.extras.count));
  line_.buffer = &kept_;
}

// The lines of one page, up to its last row or, where form feeds end pages,
// a form feed; at its nominal end, before lines that would not fit together.
void writePageLines(LineCursor& lines, const PageText& page, const PageGeometry& geometry) {
  const int nominalLines = geometry.nominalLines;
  const int displayLines = geometry.displayLinesPerPage;
  bool lookedAhead = false;
  for (int row = 0; row < displayLines;) {
    // A batch of plain lines goes up to where the page may have to look ahead.
    const int batchRoom = (page.formFeedEndsPage ? displayLines : nominalLines - 1) - row;
    const LineCursor::Written written = lines.write(page, row, batchRoom);
    row += written.displayLines;
    if (lines.atEnd()) return;
    if (page.formFeedEndsPage) {
      if (written.formFeedBreak) return;
      continue;
    }
    if (row >= nominalLines && lines.startsSourceLine() && !lookedAhead && lines.sourceLines() % nominalLines == 0) {
      lookedAhead = true;
      if (lines.overflows(std::min(displayLines - row, geometry.keepWindow))) return;
    }
  }
}

// After a page's lines: its Japanese runs, and the sheet's end where it ends.
void writePageEnd(RunContext& run, bool joinRuledLines, SheetArrangement arrangement, SheetPosition position,
                  bool lastPage) {
  PageWriter& writer = *run.writer;
  writer.endLines();
  describePageRuns(run.runs, writer, joinRuledLines);
  writer.endPage(endsSheet(arrangement, position, lastPage));
  run.runs.resetPage();
}

}  // namespace

int formatFile(RunContext& run, const FormatterOptions& options, const char* name) {
  run.progress.textAfterCtrlZ = false;
  std::unique_ptr<SourceStream> stream = openSource(run, name);
  if (!stream) {
    run.msg.diagnostic("tavox : %s open error.\n", name);
    run.progress.sourceFailed = true;
    return 0;
  }
  const int pages = formatSource(run, options, name, *stream);
  run.progress.textAfterCtrlZ = stream->textAfterCtrlZ();
  if (stream->readError() != 0) reportReadError(run, name[0] != '\0' ? name : "standard input", stream->readError());
  return pages;
}

int formatSource(RunContext& run, const FormatterOptions& options, const char* name, SourceStream& stream,
                 SourceRole role) {
  const PageGeometry geometry = pageGeometry(options.format, options.extraLineSpace);
  DecodingOptions decoding = decodingOptions(options);
  if (!options.inputCodeGiven) {
    // No option named the code: the source's start says whether it is UTF-8.
    const std::uint8_t* start = nullptr;
    bool whole = false;
    const std::size_t size = stream.fillStart(&start, &whole);
    if (looksLikeUtf8(start, size, whole)) decoding.code = InputCode::Utf8;
  }
  if (!openLookAhead(run.lookAhead, run.msg, {stream, run.decoders, decoding}, geometry.lookAheadCapacity,
                     geometry.columns)) {
    run.progress.sourceFailed = true;
    return 0;
  }
  resetDecoders(run.decoders);
  const std::string date = dateText(sourceTime(run, name, stream));
  const PageStyle style = pageStyle(options, run.logo);
  const SheetArrangement arrangement = style.arrangement();
  run.writer->startSource({style, geometry.displayLinesPerPage, date, displayName(name), role == SourceRole::Contents});

  LineCursor lines(run, stream, {run.lookAhead.width, decoding.tabWidth >= 1 ? decoding.tabWidth : 1}, decoding.code,
                   options.lineNumbers);
  if (!lines.start()) return 0;
  int pageIndex = 0;
  // A failed write ends the file at the page it happened on: nobody reads the rest.
  while (!lines.atEnd() && !run.doc.failed()) {
    const SheetPosition position{run.progress.totalPages, pageIndex};
    const PageNumbers numbers = pageNumbersOf(arrangement, position);
    run.writer->startPage(
        {position, numbers, beginsSheet(arrangement, position), style.printedPageNumber(numbers.sheet)});
    writePageLines(lines, {options.formFeedEndsPage}, geometry);
    writePageEnd(run, options.joinRuledLines, arrangement, position, lines.atEnd());
    ++pageIndex;
  }
  return countsSheets(arrangement) ? (pageIndex + 1) / 2 : pageIndex;
}

}  // namespace tavox
