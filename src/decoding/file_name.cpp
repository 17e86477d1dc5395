/*
 * Turns the raw bytes of a file name into UCS-2 codes for display, or into Shift-JIS bytes. Both
 * conversions first test whether the name is UTF-8. If it is, they work from its code points;
 * otherwise the display path decodes Shift-JIS pairs and the other returns the bytes untouched.
 * What has no mapping becomes a geta mark instead of an error.
 */
#include "decoding/file_name.h"

#include <algorithm>

#include "decoding/extra_tables.h"
#include "decoding/jis0208_table.h"
#include "decoding/jis_char_reader.h"
#include "decoding/utf8_detection.h"

namespace tavox {

namespace {

constexpr bool isSjisLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool isSjisTrail(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

bool isUtf8(std::string_view name) {
  return looksLikeUtf8(reinterpret_cast<const std::uint8_t*>(name.data()), name.size(), true);
}

// The code points of a name that is valid UTF-8; beyond the BMP, the geta mark.
std::vector<std::uint32_t> utf8CodePoints(std::string_view name) {
  std::vector<std::uint32_t> out;
  for (std::size_t k = 0; k < name.size();) {
    const auto b = static_cast<std::uint8_t>(name[k]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The shift leaves just the payload bits of the first byte. For E3 81 82 the mask is 0x0F, and
    // the value grows from 3 to 0xC1 to 0x3042. The continuation bytes are read without a bounds
    // check, so the name must have passed isUtf8.
    std::uint32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int j = 1; j < length; ++j) cp = cp << 6 | (static_cast<std::uint8_t>(name[k + j]) & 0x3F);
    k += static_cast<std::size_t>(length);
    if (cp == 0xFEFF && out.empty()) continue;  // a byte order mark
    out.push_back(cp);
  }
  return out;
}

// The code point of a Shift-JIS pair, 0 when it is no character.
std::uint32_t sjisCodePoint(std::uint8_t lead, std::uint8_t trail) {
  if (extra::isCp932ExtendedLead(lead)) return extra::cp932Extended(lead, trail);
  // The second lead range continues the first without a gap: 0x9F gives 30 and 0xE0 gives 31.
  const int base = lead < 0xE0 ? lead - 0x81 : lead - 0xC1;  // 0.. per pair of rows
  const int row = 2 * base + (trail >= 0x9F ? 1 : 0);
  // Trail 0x7F is never used, so the cells after it move down by one: 0x7E gives 62 and 0x80 gives
  // 63. The pair 0x82 0xA0 gives row 3, cell 1, both counted from 0.
  const int cell = trail >= 0x9F ? trail - 0x9F : trail - (trail >= 0x80 ? 0x41 : 0x40);
  // Leads from 0xF0 up that the extension test did not take give row 94 or more, beyond the table.
  if (row < 0 || row >= 94) return 0;
  return extra::kUnicodeOfJis[row][cell];
}

// What the font shows for a code point beyond ASCII.
std::uint16_t shown(std::uint32_t cp) {
  // Must come before the casts below, which would cut 0x1F600 down to 0xF600.
  if (cp > 0xFFFF) return kGetaMark;
  if (utf8::jisOf(cp) != 0) return static_cast<std::uint16_t>(cp);
  switch (extra::kindOf(cp)) {
    case extra::Kind::Narrow:
    case extra::Kind::Wide:
      return static_cast<std::uint16_t>(cp);
    case extra::Kind::Blank:
      return ' ';
    case extra::Kind::None:
      break;
  }
  return kGetaMark;
}

}  // namespace

bool hasNonAscii(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; });
}

std::vector<std::uint16_t> fileNameCharacters(std::string_view name) {
  std::vector<std::uint16_t> out;
  if (isUtf8(name)) {
    for (std::uint32_t cp : utf8CodePoints(name)) out.push_back(cp < 0x80 ? static_cast<std::uint16_t>(cp) : shown(cp));
    return out;
  }
  for (std::size_t k = 0; k < name.size(); ++k) {
    const auto b = static_cast<std::uint8_t>(name[k]);
    if (b < 0x80) {
      out.push_back(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      // Single-byte katakana keep their order: 0xB1 becomes 0xFF71.
      out.push_back(static_cast<std::uint16_t>(0xFF61 + b - 0xA1));
    } else if (isSjisLead(b) && k + 1 < name.size() && isSjisTrail(static_cast<std::uint8_t>(name[k + 1]))) {
      const std::uint32_t cp = sjisCodePoint(b, static_cast<std::uint8_t>(name[++k]));
      out.push_back(cp == 0 ? kGetaMark : shown(cp));
    } else {
      // Only this byte is used up. A lead without a valid trail gives one mark, and the byte after
      // it is read as a character of its own.
      out.push_back(kGetaMark);
    }
  }
  return out;
}

std::string fileNameInShiftJis(std::string_view name) {
  if (!isUtf8(name)) return std::string(name);
  std::string out;
  auto pair = [&out](int first, int second) {
    out += static_cast<char>(first);
    out += static_cast<char>(second);
  };
  for (std::uint32_t cp : utf8CodePoints(name)) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    const std::uint16_t jis = utf8::jisOf(cp);
    // Values above 0xFF hold a two-byte JIS code, row byte high: 0x2422 becomes 0x82 0xA0.
    if (jis > 0xFF) {
      pair(jis::SjisForm::first(jis >> 8), jis::SjisForm::second(jis >> 8, jis & 0xFF));
      continue;
    }
    if (jis != 0) {
      out += static_cast<char>(jis);  // a half-width katakana
      continue;
    }
    if (extra::kindOf(cp) == extra::Kind::Blank) {
      out += ' ';
      continue;
    }
    const extra::Cp932Code* end = extra::kCp932Codes + extra::kCp932CodeCount;
    // The search relies on the table being sorted by code point. It stops at the first entry not
    // below cp, which may be another character or the end, hence the test that follows.
    const extra::Cp932Code* it = std::lower_bound(
        extra::kCp932Codes, end, cp, [](const extra::Cp932Code& c, std::uint32_t v) { return c.codePoint < v; });
    if (it != end && it->codePoint == cp) {
      pair(it->sjis >> 8, it->sjis & 0xFF);
    } else {
      pair(0x81, 0xAC);  // the geta mark
    }
  }
  return out;
}

}  // namespace tavox
