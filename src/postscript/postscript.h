// The PostScript that frames the document and decorates its pages.
#pragma once

#include <string_view>

namespace tavox {

struct RunContext;

extern const char* const timesFontNames[4];
extern const char* const courierFontNames[4];

// Document frame.
void writePrologue(RunContext& run, int lineCount);  // once per run
void writeShowpage(RunContext& run);
void writeLineCount(RunContext& run, int lineCount);
void writeTrailer(RunContext& run, int pageCount);

// The start of every logical page.
void writePageHeader(RunContext& run, std::string_view dateText, std::string_view fileName,
                     int pageIndex);

// The dashed line drawn for a form feed when form feeds do not end pages.
void writeFormFeedSeparator(RunContext& run, int column, int moreFollows, int pageIndex);

// Bitmap logo: loadBitmap returns 0 on success, 1 on failure (reported).
int loadBitmap(RunContext& run, const char* path);
void writeOutBitmap(RunContext& run);

// Writes `text` with "\", "(" and ")" escaped, as a PostScript string body.
void putEscaped(RunContext& run, std::string_view text);

}  // namespace tavox
