// UTF-8 sources give the documents of their Shift-JIS and EUC twins, byte
// for byte: the same grid, the same fonts, the same ruled lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

// Kanji, kana, half-width katakana, punctuation, tabs, a box-drawing table,
// a line that wraps with a kanji on the last column, and a form feed; the
// same text in three codes.
std::string fixture(const std::string& code) {
  return test::readFile(test::testDataPath("formatter/data/nihongo." + code + ".txt"));
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

int count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size()) ++n;
  return n;
}

// The document of one source saved as t.txt with the pinned date: the file
// name and date in the header are the same for every code.
test::FormatterOutput format(const test::TempDir& dir, const std::vector<std::string>& options,
                             const std::string& source) {
  std::vector<std::string> args{"tavox"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(dir.write("t.txt", source, kPinnedTime));
  return test::runFormatter(args);
}

TEST(Utf8Document, SameDocumentAsShiftJisAndEuc) {
  test::TempDir dir;
  const std::string utf8 = fixture("utf8");
  // The Windows-style code points of the characters that have two.
  std::string windows = utf8;
  for (const auto& [jis, ms] : std::vector<std::pair<std::string, std::string>>{
           {"〜", "～"}, {"‖", "∥"}, {"−", "－"}, {"¢", "￠"}, {"£", "￡"}, {"¬", "￢"}}) {
    ASSERT_NE(windows.find(jis), std::string::npos) << jis;
    windows = replaceAll(windows, jis, ms);
  }
  const std::string bomAndCrLf = "\xEF\xBB\xBF" + replaceAll(utf8, "\n", "\r\n");

  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"-k"}, {"-c80", "-k", "-nl"}, {"-y", "-t4"}, {"-c2", "-l"}}) {
    std::string label;
    for (const auto& o : options) label += o + " ";
    SCOPED_TRACE(label);
    const auto sjis = format(dir, options, fixture("sjis"));
    std::vector<std::string> euc = options;
    euc.push_back("-euc");
    std::vector<std::string> withUtf8 = options;
    withUtf8.insert(withUtf8.begin(), "-utf8");
    ASSERT_EQ(sjis.messages, "t.txt\t\t1 page\n");
    EXPECT_EQ(format(dir, euc, fixture("euc")).document, sjis.document);
    const auto fromUtf8 = format(dir, withUtf8, utf8);
    EXPECT_EQ(fromUtf8.document, sjis.document);
    EXPECT_EQ(fromUtf8.messages, sjis.messages);
    EXPECT_EQ(format(dir, withUtf8, windows).document, sjis.document);
    EXPECT_EQ(format(dir, withUtf8, bomAndCrLf).document, sjis.document);
  }
}

// The UTF-8 document itself, with ruled lines: kanji runs, half-width runs,
// the strokes of the table and the owed blank after the wrapped kanji.
TEST(Utf8Document, Golden) {
  test::TempDir dir;
  const auto out = format(dir, {"-utf8", "-k", "-c80"}, fixture("utf8"));
  test::expectGolden("formatter/japanese_utf8_k.ps", out.document);
  EXPECT_NE(out.document.find("2 0 <467c4b5c386c244e"), std::string::npos);  // 日本語の
  EXPECT_NE(out.document.find("1 0 <caddb6b8b6c0b6c5> ashow\n"), std::string::npos);  // ﾊﾝｶｸｶﾀｶﾅ
  // The three rules of the table, one stroke each.
  EXPECT_EQ(count(out.document, "62 0 rlineto stroke\n"), 3);
  // The wrapped line's continuation starts one column in: the owed blank.
  EXPECT_NE(out.document.find("5 6 mul 1.2 mul uppos linePitch 10 3 add mul sub moveto\n"), std::string::npos);
}

// The contents pass reads its own file, which is Shift-JIS, whatever code
// the sources were read in.
TEST(Utf8Document, ContentsPassReadsShiftJis) {
  test::TempDir dir;
  const auto out = format(dir, {"-utf8", "-m"}, "日本\n");
  EXPECT_NE(out.document.find("<467c4b5c> ashow"), std::string::npos);
  EXPECT_NE(out.document.find("<4c5c21213c21> ashow"), std::string::npos) << "目　次";
  EXPECT_NE(out.messages.find("Table of contents 1 page.\n"), std::string::npos) << out.messages;
}

// Invalid bytes reach the page as "?", characters the font lacks as the
// geta mark, and the warning counts both; a character beyond JIS X 0208
// that the font has is set by itself over its blank.
TEST(Utf8Document, InvalidBytesAndMissingCharacters) {
  test::TempDir dir;
  const auto out = format(dir, {"-utf8"}, "a\xFF\xE6\x97(b) é😀日\n");
  EXPECT_NE(out.document.find("NextLine (   1 ) show (a???\\(b\\)) show\n"), std::string::npos)
      << out.document;
  EXPECT_NE(out.document.find("<222e467c> ashow"), std::string::npos);
  EXPECT_NE(out.document.find("/Ryumin-Light-UniJIS-UCS2-H findfont 10 scalefont setfont\n"
                              "5 13 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n<00e9> show\n"),
            std::string::npos);
  EXPECT_EQ(out.messages, "t.txt\t\t1 page\nt.txt: 4 characters not printable, shown as 〓\n");
  EXPECT_EQ(out.result, FormatterResult::complete);
}

}  // namespace
}  // namespace tavox
