#include "formatter/look_ahead.h"

#include <new>

#include "formatter/run_context.h"

namespace tavox {

int openLookAhead(RunContext& run, SourceStream& stream, const DecodingOptions& decoding, int capacity,
                  int width) {
  LookAhead& la = run.lookAhead;
  la.stream = &stream;
  la.decoding = decoding;
  la.position = 0;
  la.buffered = 0;
  la.width = width > kMaxDisplayWidth ? kMaxDisplayWidth : width;
  if (la.slots && la.capacity < capacity) {
    la.slots.reset();
    la.capacity = 0;
  }
  if (!la.slots) {
    la.slots.reset(new (std::nothrow) LookAheadSlot[static_cast<std::size_t>(capacity)]);
    if (!la.slots) {
      run.msg.diagnostic("malloc error.\n");
      return 0;
    }
    la.capacity = capacity;
  }
  return 1;
}

DisplayLine nextDisplayLine(RunContext& run) {
  LookAhead& la = run.lookAhead;
  if (la.buffered > 0) {
    LookAheadSlot& slot = la.slots[static_cast<std::size_t>(la.position)];
    --la.buffered;
    ++la.position;
    return {slot.text, slot.halfWidth, &slot.extras, slot.endsSourceLine, false};
  }
  LookAheadSlot& slot = la.slots[0];
  const DisplayLineRead read =
      readDisplayLine(run.decoders, la.decoding, slot.text, slot.halfWidth, slot.extras, la.width, *la.stream);
  return {slot.text, slot.halfWidth, &slot.extras, read.endsSourceLine, read.endOfInput};
}

int fillLookAhead(RunContext& run, int n) {
  LookAhead& la = run.lookAhead;
  if (n >= la.capacity) n = la.capacity - 1;
  int read = 0;
  if (n >= 0) {
    while (read < n + 1) {
      LookAheadSlot& slot = la.slots[static_cast<std::size_t>(read)];
      const DisplayLineRead line =
          readDisplayLine(run.decoders, la.decoding, slot.text, slot.halfWidth, slot.extras, la.width, *la.stream);
      if (line.endOfInput) break;
      slot.endsSourceLine = line.endsSourceLine;
      ++read;
    }
  }
  la.buffered = read;
  la.position = 0;
  return read;
}

}  // namespace tavox
