// The pages of a document described once, as values. The formatter says
// what stands where on each page (the header, each display line's
// single-byte text, the Japanese runs, ruled lines, form-feed separators,
// the logo, the page numbers and how pages share sheets) to a page writer,
// which draws it: as PostScript (postscript/postscript_writer.h) or in any
// other form, from the same calls.
//
// Where things stand. A logical page is a grid of cells: columns from the
// left edge of its body, rows of display lines from the top. At the body's
// scale (the sheet's points times 4 / scaleDivisor of the format, measured
// from the logical page's origin: the half's or page's left edge, the sheet
// turned a quarter for landscape arrangements) a column is 6 units wide (a
// Courier glyph at 10 units) and the page's height H is the printable
// height at that scale. The header's baseline lies at 0.95 H; with the line
// pitch P = 0.9 H / lineCount, row r's baseline lies at 0.95 H - (r + 3) P
// (three empty lines stand between header and body). Column c begins at
// 6 c units from the left edge. Everything below is in those columns and
// rows; nothing is in device units, and no call carries PostScript.
//
// The order of the calls, for a whole run:
//   startSource                      once per source, contents included
//     startPage                      each logical page of the source
//       line / plainLines            its display lines, top to bottom
//       endLines
//       startJapanese (ruledLines)* japaneseRuns* endJapanese
//                                    per font that has runs on the page,
//                                    TwoByte, then HalfWidth, then Ucs2
//       endPage
//   endSheet                         a last left half alone on its sheet
//   endDocument
// A source that holds no line has its startSource and no page.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/source_stream.h"
#include "pages/formats.h"

namespace tavox {

// TextLine::text and JapaneseRun::bytes stand in buffers that may be read
// this many bytes past their end, so that a writer may load them a block
// at a time; what lies there is no part of them.
constexpr int kDescribedTextSlack = 16;

// The body text's font (-f0..-f3) and the page numbers' font (-m0..-m3).
enum class CourierFont { Regular, Bold, Oblique, BoldOblique };
enum class TimesFont { Roman, Italic, Bold, BoldItalic };

// An X BitMap logo: rows top to bottom, (width + 7) / 8 bytes each, the
// leftmost pixel in bit 0; a set bit is a black pixel. Every page with a
// sheet number (PageStart::numbers.sheet) draws it at the sheet's scale,
// one point per pixel, its lower left corner 24 points above the sheet's
// bottom edge, its right edge 24 points in from the sheet's right edge; for
// left/right halves each half draws its own, the left one's right edge 24
// points short of the sheet's middle, the right one's 78 points short of
// the sheet's right edge.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

// How a source's pages look.
// Where the header line above a page's body puts its date, file name and
// page number (in the page's units), by the way pages stand on sheets.
struct HeaderPlacement {
  int fontSize;  // portrait variants; the landscape ones use 10
  int nameX;     // 200 or 300
  int pageX;     // 450 or 675
};

struct PageStyle {
  PageFormat format = PageFormat::Portrait120;
  bool a4Tray = true;        // the document asks the printer for its A4 tray
  bool header = true;        // each page shows the header line (date, file name, page number)
  bool pageNumbers = false;  // each sheet shows its number centred near the bottom, 12 points Times
  TimesFont pageNumberFont = TimesFont::Bold;
  int firstPageOffset = 0;  // the first page prints as number firstPageOffset + 1
  CourierFont bodyFont = CourierFont::Regular;
  int lineNumberWidth = 5;  // columns before the text: 5 with line numbers, 0 without
  int dashWidth = 4;        // the form-feed separator is .dashWidth wide
  int ruleAdjustment = 0;   // thin ruled lines are .(ruleAdjustment + 5) wide
  const Bitmap* logo = nullptr;  // none when null

  SheetArrangement arrangement() const { return arrangementOf(format); }
  int scaleDivisor() const { return gridOf(format).scaleDivisor; }
  // The number printed for page (or sheet) n of the run, counted from 1, in
  // a type wide enough that a first page number near the largest int still
  // counts on instead of wrapping.
  long long printedPageNumber(int n) const { return static_cast<long long>(firstPageOffset) + n; }
  HeaderPlacement headerPlacement() const {
    switch (arrangement()) {
      case SheetArrangement::Portrait:
        return {10 - static_cast<int>(format), 200, 450};  // 0, 1, 2 for -c80, -c100, -c120
      case SheetArrangement::LeftRight:
        return {10, 200, 450};
      case SheetArrangement::PortraitTwoUp:
        return {7, 200, 450};
      case SheetArrangement::LandscapeTwoUp:
      case SheetArrangement::Wide:
        break;
    }
    return {10, 300, 675};
  }
};

// What a source's pages share.
struct SourceStart {
  const PageStyle& style;
  // Display lines a page has room for (wrapped lines included): the line
  // pitch is 0.9 H / lineCount. The same for every source of a run but the
  // contents pages.
  int lineCount = 0;
  // The header's date and file name as the header shows them: the date as
  // text ("Sun Dec 20 22:16:52 2026": the file's modification time, the
  // clock's for standard input and the contents pages), the name's bytes
  // (UTF-8 or Shift-JIS: decoding/file_name.h reads them as characters),
  // empty for standard input and the contents pages.
  std::string_view date;
  std::string_view fileName;
  bool contents = false;  // the table of contents, after the files
};

// A logical page begins. The header line, where style.header is set and
// numbers.header is not 0, stands on the header's baseline: the date at 0,
// the file name at 200 (300 on the landscape two-up and wide pages), and
// "page N" at 450 (675), in Times-Bold: 10 units on the landscape pages and
// on -c80, 9 on -c100, 8 on -c120, 7 on -c2. Its units are the body's for
// left/right halves, the sheet's points otherwise (H then the sheet's
// printable height). A page with a sheet number draws the logo and, where
// style.pageNumbers is set, printedNumber centred on its sheet (on its half
// for left/right halves), 24 points above the bottom, in 12-point Times.
struct PageStart {
  SheetPosition position;
  PageNumbers numbers;  // pageNumbersOf(style.arrangement(), position)
  // The page begins a new sheet (a right half shares its left half's):
  // beginsSheet(style.arrangement(), position).
  bool sheet = true;
  // What a page with a sheet number shows: style.printedPageNumber(numbers.sheet).
  long long printedNumber = 0;
};

// How a display line begins.
enum class LineLabel : std::uint8_t {
  None,          // lines are not numbered (-nl)
  Number,        // the line begins a source line: its number
  Continuation,  // a later display line of a wrapped source line: blanks
};

// A form feed on a line where form feeds do not end pages: a dashed line
// (.dashWidth wide, dashes 9 on 3 off) under the line's text, one unit below
// the baseline from the line's text start (column lineNumberWidth + shift)
// to the form feed's cell at `column`; when text follows it, it steps up one
// line pitch across that cell (to column + 1) and runs on at the new height
// to the logical page's right edge: the frame's, or for a left half
// 6 columns + 48 units (-c2) or 6 columns + 24 (the landscape halves) from
// its left edge, `columns` being the format's.
struct FormFeedMark {
  int column;  // the form feed's cell, counted as a run's column is (lineNumberWidth not included)
  bool textFollows;
};

// One display line's single-byte text, in Courier at 10 units: the label,
// then the text from column lineNumberWidth + shift().
struct TextLine {
  int row = 0;
  LineLabel label = LineLabel::None;
  long long number = 0;  // Number: the source line's number
  // The text as Courier shows it, each byte one column: printable ASCII,
  // blanks where Japanese stands (its runs are set over them), a form
  // feed's cell as a blank or (ending pages, text after it) "^"; trailing
  // blanks removed, so it may be empty. Not escaped. A byte beyond ASCII
  // is one that found no room as Japanese and shows as it is.
  std::string_view text;
  std::span<const FormFeedMark> formFeeds;  // in the order they stand
  // The text holds "\\", "(" or ")", which the string syntax of PostScript
  // and of PDF escapes; without them a writer may copy it as it is.
  bool hasEscapes = false;

  // Columns the text stands right of the usual field: the number's digits
  // beyond four (1 from line 10,000, 2 from 100,000). The runs and form
  // feeds of the line have their columns shifted by it already.
  int shift() const {
    if (label != LineLabel::Number) return 0;
    int beyond = 0;
    for (long long field = 10000; number >= field && beyond < 15; field *= 10) ++beyond;
    return beyond;
  }

  // Room for a label's text: the widest number and its blank.
  struct LabelRoom {
    char bytes[24];
  };
  // The label as the page shows it from column 0, in `room`: "%4d " for a
  // number ("  12 ", "12345 "), five blanks for a continuation, nothing for
  // None. The text then begins at column lineNumberWidth + shift().
  std::string_view labelText(LabelRoom& room) const {
    if (label == LineLabel::None) return {};
    char* const end = room.bytes + sizeof room.bytes;
    char* p = end - 1;
    *p = ' ';
    if (label == LineLabel::Number) {
      unsigned long long rest = number > 0 ? static_cast<unsigned long long>(number) : 0;
      do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest != 0);
    }
    while (end - p < 5) *--p = ' ';
    return {p, static_cast<std::size_t>(end - p)};
  }
};

// What a plain line is measured against.
struct PlainLineShape {
  int width;     // display columns, 1..180
  int tabWidth;  // at least 1
};

// Plain source lines in one pass, a batch at a time: printable ASCII and
// tabs, each ending in a line feed (or CR LF) within the source's buffer.
// The writer takes them straight from the source's buffer, cut into
// display lines by the width and the tab stops as the display line reader
// cuts them, and describes each as a TextLine of label Number (numbered)
// or None, the later display lines of a wrapped one Continuation. It takes
// whole source lines only, at most maxDisplayLines display lines in all,
// and stops before the first line that is not plain, leaving it unread; it
// may leave any line to line() so (the formatter then reads it). A writer
// without a one-pass form of its own may take a batch through
// describePlainLines (pages/plain_lines.h), which gives each line to its
// line().
struct PlainLineBatch {
  SourceStream& source;
  PlainLineShape shape;
  int row = 0;                // the first line's row
  bool numbered = false;      // labels are numbers, the first of them firstNumber
  long long firstNumber = 1;
  int maxDisplayLines = 0;    // at least 1
};
struct PlainLines {
  int displayLines = 0;
  int sourceLines = 0;
};

// The Japanese fonts, and how a run's bytes name its characters.
enum class JapaneseFont : std::uint8_t {
  TwoByte,    // Ryumin-Light-H: JIS X 0208 characters as 7-bit JIS pairs, two columns each
  HalfWidth,  // Ryumin-Light.Hankaku: half-width katakana as JIS X 0201 bytes (0xA1..0xDF), one column each
  Ucs2,       // Ryumin-Light-UniJIS-UCS2-H: one character beyond JIS X 0208, its UCS-2 code as a
              // big-endian pair; two columns, its glyph's own width (placed alone)
};

// A run of Japanese characters in the font of its set (startJapanese),
// at 10 units over the blanks the line's text left, its first character's
// left edge at column lineNumberWidth + `column`, on the baseline of
// `row`. Each character of a TwoByte run advances 12 units (two columns),
// of a HalfWidth run 6 (one column); a Ucs2 run is one character.
struct JapaneseRun {
  int column = 0;  // after the line-number field, the line's shift included
  int row = 0;
  std::uint8_t* bytes = nullptr;  // `length` bytes, which a writer only reads
  int length = 0;
};

// A ruled line joined from box-drawing characters (-k): a stroke through a
// run of two-byte characters, drawn before its characters, which show
// blanks or lighter glyphs where it passes through them.
enum class RuleOrientation : std::uint8_t { Horizontal };
struct RuledSegment {
  // From 10 units right of column lineNumberWidth + `column`'s left edge
  // (the end of the first glyph) to the start of the glyph `length`
  // characters (2 * length columns) on: 12 * length - 10 units, 3.7 units
  // above row's baseline, where the glyphs' arms lie.
  int column = 0;
  int row = 0;
  int length = 0;
  bool thick = false;  // 1.1 units wide; thin ones .(ruleAdjustment + 5)
  RuleOrientation orientation = RuleOrientation::Horizontal;
};

class PageWriter {
 public:
  virtual ~PageWriter() = default;

  // A source's pages follow (or none, when it holds no line). The first
  // call begins the document; a later one whose lineCount differs from the
  // one in force changes it (the contents pages).
  virtual void startSource(const SourceStart& source) = 0;

  // A logical page begins: its sheet (when page.sheet), its header, its
  // body in the body font.
  virtual void startPage(const PageStart& page) = 0;

  // One display line of the page.
  virtual void line(const TextLine& line) = 0;

  // Plain lines straight from the source, when the writer takes them so
  // (see PlainLineBatch): a batch is described as line() would describe
  // each of its display lines, from batch.row on. Returns what it took;
  // nothing (the default) leaves every line to line(), read by the
  // formatter.
  virtual PlainLines plainLines(const PlainLineBatch& batch) {
    (void)batch;
    return {};
  }

  // The page's display lines are done; its Japanese follows.
  virtual void endLines() = 0;

  // The page's runs in one font follow: for TwoByte the ruled lines of
  // its runs (one call per run that has strokes, left to right), then the
  // runs; each font at most once per page.
  virtual void startJapanese(JapaneseFont font) = 0;
  virtual void ruledLines(std::span<const RuledSegment> segments) = 0;
  // Runs of the font, in the order they were recorded (row by row, left to
  // right), as many at a time as the formatter holds together.
  virtual void japaneseRuns(std::span<const JapaneseRun> runs) = 0;
  virtual void endJapanese() = 0;

  // The logical page ends; with it its sheet, when endsSheet.
  virtual void endPage(bool endsSheet) = 0;

  // The sheet of a left half that no right half followed ends (left/right
  // halves, at the run's end).
  virtual void endSheet() = 0;

  // The document ends, when any source began it: `pages` is what the files
  // counted (pages, or sheets where two share one), the contents pages
  // not included, counted as sheets by `lastArrangement`, the arrangement
  // of the last pages written.
  virtual void endDocument(SheetArrangement lastArrangement, int pages) = 0;
};

}  // namespace tavox
