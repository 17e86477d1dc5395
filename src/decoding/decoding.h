// Input decoding: source bytes to display lines.
//
// A display line is at most `width` columns (one byte each; a two-byte
// character completed on the last column may reach width + 1), NUL
// terminated, with tabs expanded, two-byte characters as EUC pairs and a
// blank wherever a half-width katakana stands; that katakana's byte is in
// the parallel half-width buffer at the same column.
#pragma once

#include <cstdint>

#include "decoding/decoder_state.h"
#include "base/source_stream.h"

namespace tavox {

// Largest display line width, and the buffer sizes callers provide.
constexpr int kMaxDisplayWidth = 180;
constexpr int kDisplayTextBytes = kMaxDisplayWidth + 2;   // + overflow column + NUL
constexpr int kHalfWidthBytes = kMaxDisplayWidth + 2;

// The code a source is written in; 7-bit JIS is read under either of the
// first two.
enum class InputCode { ShiftJis, Euc, Utf8 };

// What the decoders need to know of a run's options.
struct DecodingOptions {
  InputCode code = InputCode::ShiftJis;
  int tabWidth = 8;  // 1..20; a tab reaches the next multiple of it
};

// The characters of a display line that JIS X 0208 lacks and the Japanese
// font collection has (circled digits, extended kanji, accented letters):
// the text holds blanks in their columns, and the page sets each one over
// them by its UCS-2 code. In column order.
struct ExtraChar {
  std::uint8_t column;
  std::uint8_t columns;  // 1 or 2
  std::uint16_t code;
};
struct ExtraChars {
  int count = 0;
  ExtraChar at[kMaxDisplayWidth];
};

// What one call of readDisplayLine stored.
struct DisplayLineRead {
  bool endOfInput = true;       // nothing stored: the source has ended
  int length = 0;               // bytes stored before the terminator
  bool endsSourceLine = false;  // false when the source line goes on in the next display line
};

// Bytes after a line's terminator that a scan taking the line a block at a
// time may read, and never uses: every display line buffer has them.
constexpr int kLineScanSlack = 16;

// What a display line is read into: its text (NUL terminated, the scan's
// slack after it), the half-width katakana bytes at the text's columns, and
// the characters set over the text by their code.
struct DisplayLineBuffer {
  std::uint8_t text[kDisplayTextBytes + kLineScanSlack] = {};
  std::uint8_t halfWidth[kHalfWidthBytes] = {};
  ExtraChars extras;
};

// Reads one display line of at most `width` columns (clamped to
// 1..kMaxDisplayWidth) into `line`, carrying the decoders' state of this
// source in `state`.
DisplayLineRead readDisplayLine(DecoderState& state, const DecodingOptions& options, int width, DisplayLineBuffer& line,
                                SourceStream& stream);

// Clears the decoders' carried state; called at the start of every source.
void resetDecoders(DecoderState& state);

// True when the decoders of `code` carry nothing into the next display line:
// no owed blanks or marks, no two-byte mode, no byte pending, past the
// source's first line (where a byte order mark may stand). The printable
// ASCII bytes, tabs and line ends of that line then mean the same under
// every code, and a line made of them alone can be taken without them.
inline bool decodersAtRest(const DecoderState& state, InputCode code) {
  switch (code) {
    case InputCode::Utf8:
      return !state.utf8.atSourceStart && state.utf8.owedMarks == 0 && state.utf8PendingBlanks == 0;
    case InputCode::ShiftJis:
      return !state.sjis.jisMode && !state.sjis.pending && state.sjisPendingBlanks == 0;
    case InputCode::Euc:
      break;
  }
  return !state.euc.jisMode && !state.euc.pending && state.eucPendingBlanks == 0;
}

// Character readers: escape sequences removed, 7-bit JIS delivered as an EUC
// (readEucChar) or Shift-JIS (readSjisChar) pair over two calls; -1 at end.
int readEucChar(JisReaderState& state, SourceStream& stream);
int readSjisChar(JisReaderState& state, SourceStream& stream);

// Shift-JIS pair to the EUC pair of the same character.
void sjisToEuc(std::uint8_t lead, std::uint8_t trail, std::uint8_t& outLead, std::uint8_t& outTrail);

}  // namespace tavox
