/*
 * Hands the page loop display lines one at a time, either straight from the source or from slots
 * read in advance. Opening binds the source and must come first. A fill stores lines from slot 0
 * up, and later calls drain them in order before reading afresh. A fill starts over, dropping what
 * was still buffered.
 */
#include "formatter/look_ahead.h"

#include <new>

namespace tavox {

bool openLookAhead(LookAhead& lookAhead, MessageSink& messages, const LookAheadSource& source, int capacity,
                   int width) {
  lookAhead.stream = &source.stream;
  lookAhead.decoders = &source.decoders;
  lookAhead.decoding = source.decoding;
  lookAhead.position = 0;
  lookAhead.buffered = 0;
  lookAhead.width = width > kMaxDisplayWidth ? kMaxDisplayWidth : width;
  // Slots outlive a source and are replaced only by a larger set.
  if (lookAhead.slots && lookAhead.capacity < capacity) {
    lookAhead.slots.reset();
    lookAhead.capacity = 0;
  }
  if (!lookAhead.slots) {
    lookAhead.slots.reset(new (std::nothrow) LookAheadSlot[static_cast<std::size_t>(capacity)]);
    if (!lookAhead.slots) {
      messages.diagnostic("malloc error.\n");
      return false;
    }
    lookAhead.capacity = capacity;
  }
  return true;
}

DisplayLine nextDisplayLine(LookAhead& lookAhead) {
  if (lookAhead.buffered > 0) {
    LookAheadSlot& slot = lookAhead.slots[static_cast<std::size_t>(lookAhead.position)];
    --lookAhead.buffered;
    ++lookAhead.position;
    return {&slot.line, slot.endsSourceLine, false};
  }
  // Fresh lines share slot 0, so the next one overwrites this buffer.
  LookAheadSlot& slot = lookAhead.slots[0];
  const DisplayLineRead read =
      readDisplayLine(*lookAhead.decoders, lookAhead.decoding, lookAhead.width, slot.line, *lookAhead.stream);
  return {&slot.line, read.endsSourceLine, read.endOfInput};
}

int fillLookAhead(LookAhead& lookAhead, int n) {
  // With capacity 5, n = 9 becomes 4 and five lines are read.
  if (n >= lookAhead.capacity) n = lookAhead.capacity - 1;
  int read = 0;
  if (n >= 0) {
    while (read < n + 1) {
      LookAheadSlot& slot = lookAhead.slots[static_cast<std::size_t>(read)];
      const DisplayLineRead line =
          readDisplayLine(*lookAhead.decoders, lookAhead.decoding, lookAhead.width, slot.line, *lookAhead.stream);
      if (line.endOfInput) break;
      slot.endsSourceLine = line.endsSourceLine;
      ++read;
    }
  }
  lookAhead.buffered = read;
  lookAhead.position = 0;
  return read;
}

}  // namespace tavox
