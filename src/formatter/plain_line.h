// The usual line in one pass: printable ASCII and tabs, whole in the
// source's buffer and narrower than the page, goes from that buffer straight
// into the document, each byte copied once, with no display line between.
// Every other line is left to the display line reader and the page loop's
// general path, which give the same bytes for a plain line.
#pragma once

#include "base/output.h"
#include "base/source_stream.h"
#include "decoding/decoding.h"
#include "formatter/line_prefix.h"
#include "pages/page_writer.h"

namespace tavox {

// True when a display line surely begins at the stream's position and may
// be plain: the decoders are at rest and the next byte is printable ASCII,
// a tab or a line feed. The line is then not read until it is written.
inline bool plainLineAhead(const SourceStream& stream, const DecoderState& decoders, InputCode code) {
  const std::uint8_t* bytes = nullptr;
  if (stream.available(&bytes) == 0 || !decodersAtRest(decoders, code)) return false;
  const std::uint8_t first = bytes[0];
  return (first >= 0x20 && first < 0x7F) || first == '\t' || first == '\n';
}

// Writes the text part of the display line at the stream's position, "("
// escaped text ") show\n" without trailing blanks, or "\n" for a line with
// none but blanks, and consumes the line with its line end; true then. The
// line must be printable ASCII and tabs, end in a line feed or CR LF within
// the stream's buffer and take fewer columns than the width. For any other
// line nothing is written or consumed and the result is false.
bool writePlainLine(SourceStream& stream, DocumentSink& doc, PlainLineShape shape);

// Writes plain source lines one after another, each after its prefix: the
// next number of `numbers`, or "NextLine " where lines are not numbered
// (null). A source line wider than the page takes several display lines,
// cut as the display line reader cuts them, the later ones after the
// continuation's prefix; at most maxDisplayLines in all. Stops before the
// first source line that is not plain or would pass that count, having
// written nothing of it.
PlainLines writePlainLines(SourceStream& stream, DocumentSink& doc, PlainLineShape shape, LinePrefix* numbers,
                           int maxDisplayLines);

// How many line ends, up to atMost, the stream's buffer holds from its
// position before the first byte that is not printable ASCII, a tab or a
// carriage return. With the decoders at rest each ends a source line, and
// each source line takes at least one display line: a lower bound on the
// display lines to come, found without reading them.
int plainLineEnds(const SourceStream& stream, int atMost);

}  // namespace tavox
