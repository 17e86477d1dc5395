// The PostScript that frames the document and decorates its pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "postscript/formats.h"

namespace tavox {

// The body text's font (-f0..-f3) and the page numbers' font (-m0..-m3).
enum class CourierFont { Regular, Bold, Oblique, BoldOblique };
enum class TimesFont { Roman, Italic, Bold, BoldItalic };

// The standard font's name for a body font: "Courier", "Courier-Bold", ...
// The prologue defines "<name>-Straight", the face the pages use, and
// "Times-Bold-Straight" for the page header: both show 0x27 and 0x60 as the
// straight quote and the grave accent.
const char* courierFontName(CourierFont font);

// An X BitMap logo: rows top to bottom, (width + 7) / 8 bytes each, the
// leftmost pixel in bit 0.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

// How the run's pages look: everything the frame and the page starts read
// of the options.
struct PageStyle {
  PageFormat format = PageFormat::Portrait120;
  bool a4Tray = true;
  bool header = true;
  bool pageNumbers = false;
  TimesFont pageNumberFont = TimesFont::Bold;
  int firstPageOffset = 0;  // the first page prints as number firstPageOffset + 1
  CourierFont bodyFont = CourierFont::Regular;
  int lineNumberWidth = 5;  // columns before the text: 5 with line numbers, 0 without
  int dashWidth = 4;        // the form-feed separator is .dashWidth wide
  const Bitmap* logo = nullptr;  // none when null

  SheetArrangement arrangement() const { return arrangementOf(format); }
  // The number printed for page (or sheet) n of the run, counted from 1, in
  // a type wide enough that a first page number near the largest int still
  // counts on instead of wrapping.
  long long printedPageNumber(int n) const { return static_cast<long long>(firstPageOffset) + n; }
};

// What the document frame has written so far.
struct DocumentFrame {
  bool prologueWritten = false;
  int declaredLineCount = 0;  // the lineCount in force (0 before the prologue)
};

// Document frame. The prologue is written once, by the first file that has
// a page; the trailer only when there was one, counting `pages` as sheets
// where left/right halves share them.
void writePrologue(DocumentSink& doc, DocumentFrame& frame, const PageStyle& style, int lineCount);
void writeShowpage(DocumentSink& doc);
void writeLineCount(DocumentSink& doc, DocumentFrame& frame, int lineCount);
void writeTrailer(DocumentSink& doc, const DocumentFrame& frame, SheetArrangement arrangement, int pages);

// The header lines of one source's pages up to their page number: the
// date and the file name are the same on every page, so they are escaped
// (or set in the Japanese font) once per source. Empty without headers.
struct PageHeaderText {
  std::string beforePageNumber;
};
PageHeaderText pageHeaderText(const PageStyle& style, std::string_view dateText, std::string_view fileName);

// The start of every logical page.
void writePageHeader(DocumentSink& doc, const PageStyle& style, SheetPosition position, const PageHeaderText& text);

// The dashed line drawn at `column` for a form feed when form feeds do not
// end pages; it steps across the form feed's cell when text follows it.
void writeFormFeedSeparator(DocumentSink& doc, const PageStyle& style, SheetPosition position, int column,
                            bool textFollows);

// Reads an X BitMap file into `logo`, which is replaced only by a whole
// picture. False on failure, which is said on `messages`.
bool loadBitmap(const char* path, MessageSink& messages, Bitmap& logo);
void writeOutBitmap(DocumentSink& doc, const Bitmap& logo);

// Writes `text` with "\", "(" and ")" escaped, as a PostScript string body.
void putEscaped(DocumentSink& doc, std::string_view text);

}  // namespace tavox
