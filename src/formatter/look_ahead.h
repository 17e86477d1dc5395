// Display lines between the reader and the page loop: passed straight
// through, or read ahead on request near a page's nominal end.
#pragma once

#include <cstdint>
#include <memory>

#include "base/output.h"
#include "decoding/decoding.h"

namespace tavox {

struct LookAheadSlot {
  bool endsSourceLine = false;
  DisplayLineBuffer line;
};

// A display line as the page loop gets it: where it was read to, and what
// the reader said of it.
struct DisplayLine {
  DisplayLineBuffer* buffer = nullptr;
  bool endsSourceLine = false;
  bool endOfInput = true;  // no line: the source has ended
};

struct LookAhead {
  std::unique_ptr<LookAheadSlot[]> slots;
  int capacity = 0;
  int width = 0;
  SourceStream* stream = nullptr;
  DecoderState* decoders = nullptr;
  DecodingOptions decoding;
  int buffered = 0;
  int position = 0;
};

// What the look-ahead reads: a source, with its decoders, under `decoding`.
struct LookAheadSource {
  SourceStream& stream;
  DecoderState& decoders;
  const DecodingOptions& decoding;
};

// Binds the look-ahead to a source, with room for `capacity` lines of
// `width` columns; false when there is no memory for them (said on
// `messages`).
bool openLookAhead(LookAhead& lookAhead, MessageSink& messages, const LookAheadSource& source, int capacity, int width);
// The next display line: a line read ahead, or a fresh one.
DisplayLine nextDisplayLine(LookAhead& lookAhead);
// Reads up to n + 1 lines ahead (no more than the capacity); returns how many there were.
int fillLookAhead(LookAhead& lookAhead, int n);

}  // namespace tavox
