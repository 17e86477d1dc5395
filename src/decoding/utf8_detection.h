// Whether a source is UTF-8, judged from its first bytes: text on Linux is
// UTF-8 far more often than not, and read as Shift-JIS it loses line feeds
// to lead bytes and prints as nonsense.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavox {

// How many bytes from the start of a source the judgement looks at.
constexpr std::size_t kUtf8DetectionBytes = std::size_t{1} << 16;

// True when `bytes` begins with a UTF-8 byte order mark, or is valid UTF-8
// holding at least one multi-byte sequence. A byte 26 ends the text there
// (a source read as text ends at it). When `wholeSource` is false the span
// is only the source's start, and a sequence cut at its end still counts as
// valid; when true, a cut sequence is invalid. Pure ASCII is never UTF-8 by
// this test: it reads the same in every code.
bool looksLikeUtf8(const std::uint8_t* bytes, std::size_t size, bool wholeSource);

}  // namespace tavox
