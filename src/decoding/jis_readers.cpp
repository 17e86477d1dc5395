// The character readers, the Shift-JIS pair converter and the reset of the
// decoders' carried state.
#include <cstdint>

#include "decoding/decoding.h"
#include "decoding/jis_char_reader.h"

namespace tavox {

int readEucChar(JisReaderState& state, SourceStream& stream) { return jis::readChar<jis::EucForm>(state, stream); }

int readSjisChar(JisReaderState& state, SourceStream& stream) { return jis::readChar<jis::SjisForm>(state, stream); }

void sjisToEuc(std::uint8_t lead, std::uint8_t trail, std::uint8_t& outLead, std::uint8_t& outTrail) {
  // The references may point at lead's and trail's own bytes, so both
  // results are computed before either is written.
  const unsigned e = lead < 0xE0 ? lead : lead - 0x40u;
  std::uint8_t first;
  std::uint8_t second;
  if (trail >= 0x9F) {
    first = static_cast<std::uint8_t>(2 * e - 0x60);
    second = static_cast<std::uint8_t>(trail + 2);
  } else {
    first = static_cast<std::uint8_t>(2 * e - 0x61);
    second = static_cast<std::uint8_t>(trail < 0x7F ? trail + 0x61 : trail + 0x60);
  }
  outLead = first;
  outTrail = second;
}

// Both readers' modes and pending bytes and both paths' owed blanks.
void resetDecoders(DecoderState& state) { state = DecoderState{}; }

}  // namespace tavox
