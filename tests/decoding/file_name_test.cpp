// File names as the header shows them and as the contents file holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoding/file_name.h"

namespace tavox {
namespace {

// Two conversions of raw file name bytes are checked against tables of names: one gives the UTF-16
// values to show, the other the Shift-JIS bytes to store. Neither call is told the encoding, so
// the cases mix UTF-8, Shift-JIS and names that are neither. Expected text is written as a literal
// and turned into a vector of numbers here, so that it compares directly with the result.
std::vector<std::uint16_t> codes(const std::u16string& text) { return {text.begin(), text.end()}; }

TEST(FileName, CharactersOfUtf8AndShiftJisNames) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string shown;
  };
  // In "caf\xE9.txt" the E9 could lead a pair, but the dot, 0x2E, is below the lowest second byte
  // 0x40. E9 alone becomes 〓 and the dot survives.
  const std::vector<Case> cases = {
      {"ASCII", "a(1).txt", u"a(1).txt"},
      {"UTF-8 kanji and kana", "日本語ファイル.txt", u"日本語ファイル.txt"},
      {"UTF-8 beyond JIS X 0208", "①髙é.txt", u"①髙é.txt"},
      {"UTF-8 half-width katakana", "ｱｲ.txt", u"ｱｲ.txt"},
      {"UTF-8 no-break space", "a\xC2\xA0" "b", u"a b"},
      {"UTF-8 the font lacks", "😀㐀.txt", u"〓〓.txt"},
      {"Shift-JIS kanji", "\x93\xFA\x96\x7B\x8C\xEA.txt", u"日本語.txt"},
      {"Shift-JIS half-width katakana", "\xB1\xB2", u"ｱｲ"},
      {"CP932 extensions", "\x87\x40\xFA\xB1\xED\x40", u"①﨑纊"},
      {"last rows", "\xEA\xA4", u"熙"},
      {"Latin-1, no UTF-8 and no Shift-JIS", "caf\xE9.txt", u"caf〓.txt"},
      {"lone lead at the end", "ab\x93", u"ab〓"},
      {"user-defined area", "\xF0\x40", u"〓"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileNameCharacters(c.bytes), codes(c.shown)) << c.name;
    // Only the case named exactly "ASCII" expects false, so renaming it breaks this check.
    EXPECT_EQ(hasNonAscii(c.bytes), std::string(c.name) != "ASCII") << c.name;
  }
}

TEST(FileName, ShiftJisForTheContentsFile) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string sjis;
  };
  // Unlike the shown form, a name in neither encoding keeps its raw E9 here; 81 AC, the geta mark,
  // replaces only characters decoded from UTF-8.
  const std::vector<Case> cases = {
      {"ASCII stays", "a.txt", "a.txt"},
      {"UTF-8 kanji", "日本語.txt", "\x93\xFA\x96\x7B\x8C\xEA.txt"},
      {"UTF-8 half-width katakana", "ｱ", "\xB1"},
      {"UTF-8 CP932 extensions", "①髙", "\x87\x40\xFB\xFC"},
      {"UTF-8 the Windows wave dash", "～", "\x81\x60"},
      {"UTF-8 CP932 lacks: the geta mark", "é😀", "\x81\xAC\x81\xAC"},
      {"Shift-JIS stays as it is", "\x93\xFA\x87\x40", "\x93\xFA\x87\x40"},
      {"neither stays as it is", "caf\xE9", "caf\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileNameInShiftJis(c.bytes), c.sjis) << c.name;
}

}  // namespace
}  // namespace tavox
