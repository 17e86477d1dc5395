// The tables of characters beyond JIS X 0208: what office text needs is
// there, and they agree with the JIS X 0208 table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decoding/extra_tables.h"
#include "decoding/jis0208_table.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using extra::Kind;

TEST(ExtraTables, KindsOfTheCharactersOfficeTextUses) {
  struct Case {
    std::uint32_t codePoint;
    Kind kind;
  };
  const std::vector<Case> cases = {
      {0x2460, Kind::Wide},   {0x2473, Kind::Wide},   {0x2163, Kind::Wide},  {0x3231, Kind::Wide},
      {0x2116, Kind::Wide},   {0x3349, Kind::Wide},   {0x9AD9, Kind::Wide},  {0xFA11, Kind::Wide},
      {0x00E9, Kind::Narrow}, {0x00FC, Kind::Narrow}, {0x00A9, Kind::Narrow}, {0x00A0, Kind::Blank},
      // Narrow in the font, drawn full width where Ghostscript prints.
      {0x01CE, Kind::Wide},
      // Not in the font: the geta mark stands for them.
      {0x1F600, Kind::None},  {0xE000, Kind::None},   {0xFEFF, Kind::None},  {0x0085, Kind::None},
      // JIS X 0208 characters are never looked up here.
      {0x65E5, Kind::None},   {0x3042, Kind::None},   {0xFF71, Kind::None},  {0x00A5, Kind::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extra::kindOf(c.codePoint), c.kind) << std::hex << c.codePoint;
  }
}

TEST(ExtraTables, EveryCp932ExtensionIsInJisOrInTheFont) {
  int assigned = 0;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    if (!extra::isCp932ExtendedLead(static_cast<std::uint8_t>(lead))) continue;
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const std::uint16_t cp = extra::cp932Extended(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      if (cp == 0) continue;
      ++assigned;
      EXPECT_TRUE(utf8::jisOf(cp) > 0xFF || extra::kindOf(cp) == Kind::Wide)
          << std::hex << lead << " " << trail << " U+" << cp;
    }
  }
  EXPECT_GT(assigned, 800);
  EXPECT_EQ(extra::cp932Extended(0x87, 0x40), 0x2460);  // ①
  EXPECT_EQ(extra::cp932Extended(0xFA, 0xB1), 0xFA11);  // 﨑
  EXPECT_EQ(extra::cp932Extended(0xED, 0x40), 0x7E8A);  // NEC-selected 纊
  EXPECT_EQ(extra::cp932Extended(0x87, 0x90), 0x2252);  // ≒, a duplicate of JIS 0x2262
  EXPECT_FALSE(extra::isCp932ExtendedLead(0x88));
}

TEST(ExtraTables, JisCellsAndCp932CodesGoBothWays) {
  for (int row = 0; row < 94; ++row) {
    for (int cell = 0; cell < 94; ++cell) {
      const std::uint16_t cp = extra::kUnicodeOfJis[row][cell];
      if (cp != 0) {
        EXPECT_EQ(utf8::jisOf(cp), (row + 0x21) << 8 | (cell + 0x21)) << row << " " << cell;
      }
    }
  }
  for (std::size_t k = 0; k < extra::kCp932CodeCount; ++k) {
    const extra::Cp932Code& c = extra::kCp932Codes[k];
    if (k > 0) {
      EXPECT_LT(extra::kCp932Codes[k - 1].codePoint, c.codePoint);
    }
    EXPECT_EQ(extra::cp932Extended(static_cast<std::uint8_t>(c.sjis >> 8), static_cast<std::uint8_t>(c.sjis)),
              c.codePoint);
  }
}

// The tables in the tree are the ones their script writes.
TEST(ExtraTables, GeneratorWritesTheCheckedInTables) {
  const std::string script = test::testDataPath("../tools/gen_extra_tables.py");
  const std::string table = test::testDataPath("../src/decoding/extra_tables.cpp");
  const auto result = test::runCommand({"python3", script, "--check", table});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
}

}  // namespace
}  // namespace tavox
