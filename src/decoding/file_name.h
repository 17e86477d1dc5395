// File names as characters: for the page header, which shows them in the
// Japanese font, and for the contents file, which is Shift-JIS. A name is
// UTF-8 when it is valid UTF-8 holding a multi-byte sequence (the Linux
// norm), else Shift-JIS (CP932), as Windows writes names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavox {

constexpr std::uint16_t kGetaMark = 0x3013;  // 〓

// True when the name holds a byte beyond ASCII.
bool hasNonAscii(std::string_view name);

// The characters of a name as UCS-2 codes that the Japanese font
// (UniJIS-UCS2-H) shows: ASCII as it is, a no-break space as a blank, and
// the geta mark for a character the font lacks or a byte that is no
// character.
std::vector<std::uint16_t> fileNameCharacters(std::string_view name);

// The name in Shift-JIS (CP932): a Shift-JIS name as it is, a UTF-8 one
// converted, with the geta mark for each character CP932 lacks.
std::string fileNameInShiftJis(std::string_view name);

}  // namespace tavox
