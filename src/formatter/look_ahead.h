// Display lines between the reader and the page loop: passed straight
// through, or read ahead on request near a page's nominal end.
#pragma once

#include <cstdint>
#include <memory>

#include "decoding/decoding.h"

namespace tavox {

struct RunContext;

// Bytes after a line's terminator that may be read (never used) when a line
// is scanned a word at a time.
constexpr int kScanSlack = 16;

struct LookAheadSlot {
  bool endsSourceLine = false;
  std::uint8_t text[kDisplayTextBytes + kScanSlack] = {};
  std::uint8_t halfWidth[kHalfWidthBytes] = {};
  ExtraChars extras;
};

struct DisplayLine {
  std::uint8_t* text = nullptr;
  std::uint8_t* halfWidth = nullptr;
  const ExtraChars* extras = nullptr;
  bool endsSourceLine = false;
  bool endOfInput = true;  // no line: the source has ended
};

struct LookAhead {
  std::unique_ptr<LookAheadSlot[]> slots;
  int capacity = 0;
  int width = 0;
  SourceStream* stream = nullptr;
  DecodingOptions decoding;
  int buffered = 0;
  int position = 0;
};

int openLookAhead(RunContext& run, SourceStream& stream, const DecodingOptions& decoding, int capacity,
                  int width);
DisplayLine nextDisplayLine(RunContext& run);
int fillLookAhead(RunContext& run, int n);

}  // namespace tavox
