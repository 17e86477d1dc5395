// State the decoders carry from one byte to the next within one source.
// It is reset at the start of every source, so that a file ending in JIS
// two-byte mode, with a half-read character or with owed blanks, cannot
// garble the first line of the next one.
#pragma once

namespace tavox {

struct JisReaderState {
  int jisMode = 0;      // 1 while in JIS two-byte mode
  int pending = 0;      // 1 when pendingByte is still to be delivered
  int pendingByte = 0;  // second byte of a converted pair (-1 at end of input)
};

struct DecoderState {
  JisReaderState euc;
  JisReaderState sjis;
  int eucPendingBlanks = 0;
  int sjisPendingBlanks = 0;
};

}  // namespace tavox
