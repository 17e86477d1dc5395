// The usual line in one pass: printable ASCII and tabs, whole in the
// source's buffer and narrower than the page, goes from that buffer straight
// into the document, each byte copied once, with no display line between.
// Every other line is left to the display line reader and the page loop's
// general path, which give the same bytes for a plain line.
#pragma once

#include <string_view>

#include "base/output.h"
#include "base/source_stream.h"
#include "decoding/decoding.h"
#include "pages/page_writer.h"
#include "postscript/line_prefix.h"

namespace tavox {

// Writes `prefix`, then the text part of the display line at the stream's
// position, "(" escaped text ") show\n" without trailing blanks, or "\n"
// for a line with none but blanks, and consumes the line with its line
// end; true then. The line must be printable ASCII and tabs, end in a line
// feed or CR LF within the stream's buffer and take fewer columns than the
// width. For any other line nothing is written or consumed and the result
// is false.
bool writePlainLine(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, std::string_view prefix = {});

// Writes plain source lines one after another, each after its prefix: the
// next number of `numbers`, or "NextLine " where lines are not numbered
// (null). A source line wider than the page takes several display lines,
// cut as the display line reader cuts them, the later ones after the
// continuation's prefix; at most maxDisplayLines in all. Stops before the
// first source line that is not plain or would pass that count, having
// written nothing of it.
PlainLines writePlainLines(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, LinePrefix* numbers,
                           int maxDisplayLines);

}  // namespace tavox
