// Whole documents with Japanese text, ruled lines, form-feed separators, a
// logo and page numbers: the pieces of the page joined by the page loop.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

// Shift-JIS: 日本語 and ｶﾅ, a box with a rule, and a form feed mid-line.
const std::string kJapanese =
    "ab\x93\xfa\x96\x7b\x8c\xea" "c \xb6\xc5\n"
    "\x84\xa1\x84\x9f\x84\x9f\x84\xa2\n"
    "page\fbreak\n"
    "\x84\xa4\x84\x9f\x84\x9f\x84\xa3\n";

// A 10 x 2 logo.
const std::string kLogo =
    "#define logo_width 10\n#define logo_height 2\nstatic char logo_bits[] = {\n"
    "0x01, 0x02, 0x80, 0x00};\n";

struct GoldenCase {
  std::string golden;
  std::vector<std::string> options;
};

TEST(Decoration, JapaneseRuledLinesSeparatorsLogoAndPageNumbers) {
  test::TempDir dir;
  std::string text = dir.write("jp.txt", kJapanese, kPinnedTime);
  std::string logo = dir.write("logo.xbm", kLogo, kPinnedTime);
  const std::vector<GoldenCase> cases = {
      {"japanese_sjis.ps", {}},
      {"japanese_sjis_k.ps", {"-k", "-d9"}},
      {"japanese_sjis_nl_l.ps", {"-nl", "-l", "-c80"}},
      {"logo_page_numbers.ps", {"-b" + logo, "-page3", "-c100"}},
      {"logo_contents_leftright.ps", {"-b" + logo, "-m1", "-y2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> args{"tavox"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(text);
    auto out = test::runFormatter(args);
    test::expectGolden("formatter/" + c.golden, out.document);
    EXPECT_EQ(out.messages.rfind("jp.txt\t\t", 0), 0u) << out.messages;
  }
}

// The columns of everything set over the text: runs, ruled lines and
// form-feed separators all place themselves by "5 COLUMN mul 1.2 mul".
std::vector<int> placedColumns(const std::string& document) {
  static const std::regex kPlace("5 ([0-9]+) mul 1\\.2 mul");
  std::vector<int> columns;
  for (std::sregex_iterator m(document.begin(), document.end(), kPlace), end; m != end; ++m)
    columns.push_back(std::stoi((*m)[1]));
  return columns;
}

// From line 10,000 the number takes a sixth column and from 100,000 a
// seventh; what is set over such a line moves right with its text.
TEST(Decoration, WhatIsSetOverALineMovesWithAWiderNumber) {
  struct Case {
    int firstLine;  // of the Japanese text; lines of "x" before it
    int shift;
  };
  const std::vector<Case> cases = {{1, 0}, {9995, 0}, {10000, 1}, {100000, 2}};
  test::TempDir dir;
  std::vector<int> atStart;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    std::string text;
    for (int n = 1; n < c.firstLine; ++n) text += "x\n";
    // With a CP932 circled digit, set by its own code in the Unicode font.
    const std::string file = dir.write("jp.txt", text + kJapanese + "x\x87\x40\n", kPinnedTime);
    const auto out = test::runFormatter({"tavox", "-k", "-c80", file});
    std::vector<int> columns = placedColumns(out.document);
    if (c.firstLine == 1) atStart = columns;
    ASSERT_EQ(columns.size(), atStart.size());
    for (std::size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(columns[i], atStart[i] + c.shift) << i;
  }
  EXPECT_GE(atStart.size(), 7u);  // kanji, katakana, separator, rules, the circled digit
}

// A continuation line keeps the five-column field whatever the line number.
TEST(Decoration, AContinuationPastLine10000KeepsTheUsualField) {
  test::TempDir dir;
  std::string text;
  for (int n = 1; n < 10000; ++n) text += "x\n";
  const std::string file = dir.write("w.txt", text + std::string(80, 'w') + "\x8a\xbf\n", kPinnedTime);
  const auto out = test::runFormatter({"tavox", "-c80", file});
  EXPECT_NE(out.document.find("NextLine (10000 ) show (" + std::string(80, 'w') + ") show\n"), std::string::npos);
  EXPECT_EQ(placedColumns(out.document), std::vector<int>{5});
}

// The same text in EUC and in 7-bit JIS gives the Shift-JIS document.
TEST(Decoration, SameDocumentFromEveryJapaneseCode) {
  test::TempDir dir;
  const std::string lineSjis = "ab\x93\xfa\x96\x7b" "c\n";
  const std::string lineEuc = "ab\xc6\xfc\xcb\xdc" "c\n";
  const std::string lineJis = "ab\x1b$B\x46\x7c\x4b\x5c\x1b(Bc\n";
  auto sjis = test::runFormatter({"tavox", dir.write("t.txt", lineSjis, kPinnedTime)});
  auto euc = test::runFormatter({"tavox", "-euc", dir.write("t.txt", lineEuc, kPinnedTime)});
  auto jisInSjis = test::runFormatter({"tavox", dir.write("t.txt", lineJis, kPinnedTime)});
  auto jisInEuc = test::runFormatter({"tavox", "-euc", dir.write("t.txt", lineJis, kPinnedTime)});
  EXPECT_NE(sjis.document.find("NextLine (   1 ) show (ab    c) show\n"), std::string::npos);
  EXPECT_NE(sjis.document.find("2 0 <467c4b5c> ashow\n"), std::string::npos);
  EXPECT_EQ(euc.document, sjis.document);
  EXPECT_EQ(jisInSjis.document, sjis.document);
  EXPECT_EQ(jisInEuc.document, sjis.document);
}

// A file that ends in JIS two-byte mode without a line end must not change
// how the next file begins.
TEST(Decoration, DecoderStateDoesNotLeakIntoTheNextFile) {
  test::TempDir dir;
  std::string cut = dir.write("cut.txt", "x\x1b$B\x46", kPinnedTime);
  std::string next = dir.write("next.txt", "Hello\n", kPinnedTime);
  auto alone = test::runFormatter({"tavox", next});
  for (const std::string& before : {cut}) {
    for (const char* code : {"-c120", "-euc"}) {
      auto both = test::runFormatter({"tavox", code, before, next});
      std::size_t second = both.document.find("(next.txt) show");
      ASSERT_NE(second, std::string::npos);
      EXPECT_NE(both.document.find("NextLine (   1 ) show (Hello) show\nrestore\n", second), std::string::npos)
          << before << " " << code;
    }
  }
  EXPECT_NE(alone.document.find("NextLine (   1 ) show (Hello) show\n"), std::string::npos);
}

}  // namespace
}  // namespace tavox
