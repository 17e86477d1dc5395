// Cutting a UTF-8 text to a length without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavox {

// Where to cut `text` so that at most `limit` bytes stay: `limit` itself,
// moved back to the first byte of the character the cut would split. A
// character has at most three bytes after its first; when no first byte
// lies within three bytes back (the text is not UTF-8 there), the cut stays
// at `limit`. A text no longer than `limit` is kept whole.
inline std::size_t utf8CutPoint(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  std::size_t cut = limit;
  for (int back = 0; back < 3 && cut > 0 && continues(cut); ++back) --cut;
  return continues(cut) ? limit : cut;
}

}  // namespace tavox
