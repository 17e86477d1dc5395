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

struct RunContext;

// Largest display line width, and the buffer sizes callers provide.
constexpr int kMaxDisplayWidth = 180;
constexpr int kDisplayTextBytes = kMaxDisplayWidth + 2;   // + overflow column + NUL
constexpr int kHalfWidthBytes = kMaxDisplayWidth + 2;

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

// Reads one display line, from UTF-8 when settings.utf8Input is 1 or the
// source was found to be UTF-8, else from Shift-JIS when settings.sjisInput
// is 1, else from EUC (7-bit JIS is taken on the last two). Returns 0 at the
// end of input when nothing was stored, otherwise the stored length + 1;
// sets *complete to 1 when the line ends its source line, 0 when the source
// line continues.
int readDisplayLine(RunContext& run, std::uint8_t* text, std::uint8_t* halfWidth, ExtraChars& extras,
                    int width, SourceStream& stream, int* complete);

// Clears the decoders' carried state; called at the start of every source.
void resetDecoders(DecoderState& state);

// Character readers: escape sequences removed, 7-bit JIS delivered as an EUC
// (readEucChar) or Shift-JIS (readSjisChar) pair over two calls; -1 at end.
int readEucChar(JisReaderState& state, SourceStream& stream);
int readSjisChar(JisReaderState& state, SourceStream& stream);

// Shift-JIS pair to the EUC pair of the same character.
void sjisToEuc(std::uint8_t lead, std::uint8_t trail, std::uint8_t& outLead, std::uint8_t& outTrail);

}  // namespace tavox
