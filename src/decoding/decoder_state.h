// State the decoders carry from one byte to the next within one source.
// It is reset at the start of every source, so that a file ending in JIS
// two-byte mode, with a half-read character, with owed blanks or owed "?"
// marks, cannot garble the first line of the next one; and a UTF-8 source
// may begin with its own byte order mark.
#pragma once

namespace tavox {

struct JisReaderState {
  bool jisMode = false;  // in JIS two-byte mode
  bool pending = false;  // pendingByte is still to be delivered
  int pendingByte = 0;   // second byte of a converted pair (-1 at end of input)
};

struct Utf8ReaderState {
  bool atSourceStart = true;  // until the first display line of the source is read
  int owedMarks = 0;          // "?" still due for an invalid sequence that did not fit its line
};

struct DecoderState {
  // Characters printed as the geta mark in place of themselves, and bytes
  // that were not valid in the source's code, so far in this source.
  int notPrintable = 0;
  JisReaderState euc;
  JisReaderState sjis;
  Utf8ReaderState utf8;
  int eucPendingBlanks = 0;
  int sjisPendingBlanks = 0;
  int utf8PendingBlanks = 0;
};

}  // namespace tavox
