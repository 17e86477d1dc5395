// The PostScript that frames the document and decorates its pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "pages/page_writer.h"

namespace tavox {

// The standard font's name for a body font: "Courier", "Courier-Bold", ...
// The prologue defines "<name>-Straight", the face the pages use, and
// "Times-Bold-Straight" for the page header: both show 0x27 and 0x60 as the
// straight quote and the grave accent.
const char* courierFontName(CourierFont font);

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
