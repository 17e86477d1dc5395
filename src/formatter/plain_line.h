// The usual line in one pass: printable ASCII and tabs, whole in the
// source's buffer, may go from that buffer straight to the page writer
// (pages/page_writer.h, PlainLineBatch). What the page loop asks of the
// source before it hands such lines over.
#pragma once

#include "base/source_stream.h"
#include "decoding/decoding.h"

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

// How many line ends, up to atMost, the stream's buffer holds from its
// position before the first byte that is not printable ASCII, a tab or a
// carriage return. With the decoders at rest each ends a source line, and
// each source line takes at least one display line: a lower bound on the
// display lines to come, found without reading them.
int plainLineEnds(const SourceStream& stream, int atMost);

}  // namespace tavox
