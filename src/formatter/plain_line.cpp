/*
 * Counts the line feeds waiting in the source's buffer, without moving the stream past them.
 */
#include "formatter/plain_line.h"

#include "base/byte_scan.h"

namespace tavox {

int plainLineEnds(const SourceStream& stream, int atMost) {
  const std::uint8_t* bytes = nullptr;
  const std::size_t available = stream.available(&bytes);
  return scan::lineFeedsBeforeOther(bytes, available, atMost);
}

}  // namespace tavox
