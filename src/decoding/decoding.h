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

// Reads one display line, from UTF-8 when settings.utf8Input is 1, else
// from Shift-JIS when settings.sjisInput is 1, else from EUC (7-bit JIS is
// taken on the last two). Returns 0 at the end of input when nothing was
// stored, otherwise the stored length + 1; sets *complete to 1 when the
// line ends its source line, 0 when the source line continues.
int readDisplayLine(RunContext& run, std::uint8_t* text, std::uint8_t* halfWidth, int width,
                    SourceStream& stream, int* complete);

// Clears the decoders' carried state; called at the start of every source.
void resetDecoders(DecoderState& state);

// Character readers: escape sequences removed, 7-bit JIS delivered as an EUC
// (readEucChar) or Shift-JIS (readSjisChar) pair over two calls; -1 at end.
int readEucChar(JisReaderState& state, SourceStream& stream);
int readSjisChar(JisReaderState& state, SourceStream& stream);

// Shift-JIS pair to the EUC pair of the same character.
void sjisToEuc(std::uint8_t lead, std::uint8_t trail, std::uint8_t& outLead, std::uint8_t& outTrail);

}  // namespace tavox
