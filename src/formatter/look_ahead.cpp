#include "formatter/look_ahead.h"

#include <cstring>
#include <new>

#include "formatter/run_context.h"

namespace tavox {

int openLookAhead(RunContext& run, SourceStream& stream, int capacity, int width) {
  LookAhead& la = run.lookAhead;
  la.stream = &stream;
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
    int length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(slot.text)));
    return {slot.text, slot.halfWidth, &slot.extras, slot.complete, length + 1};
  }
  LookAheadSlot& slot = la.slots[0];
  int complete = 0;
  int result = readDisplayLine(run, slot.text, slot.halfWidth, slot.extras, la.width, *la.stream, &complete);
  return {slot.text, slot.halfWidth, &slot.extras, complete, result};
}

int fillLookAhead(RunContext& run, int n) {
  LookAhead& la = run.lookAhead;
  if (n >= la.capacity) n = la.capacity - 1;
  int read = 0;
  if (n >= 0) {
    while (read < n + 1) {
      LookAheadSlot& slot = la.slots[static_cast<std::size_t>(read)];
      if (readDisplayLine(run, slot.text, slot.halfWidth, slot.extras, la.width, *la.stream, &slot.complete) == 0)
        break;
      ++read;
    }
  }
  la.buffered = read;
  la.position = 0;
  return read;
}

}  // namespace tavox
