// Where pages and sheets end: the keep-together rule, continuation lines,
// form feeds under -l, and the two-up and left/right sheet rules.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

// Per page, the display lines it holds (numbered or continuation).
struct Layout {
  // One entry per "restore" line, so in the two-up and left/right formats each half has its own
  // entry: 300 lines under -c2 give three entries but only two showpages.
  std::vector<int> linesPerPage;
  // The source line number on a page's first display line, which shows where the page before it
  // ended: 71 after a page of 70. A page that opened with a continuation line would record 0, as
  // its number field is blank.
  std::vector<int> firstNumberPerPage;
  int showpages = 0;
};

// Reads the page structure back from the PostScript text alone. Display lines are counted until a
// "restore" line closes the page, then the count starts again; showpage is counted apart because
// one sheet can hold two pages.
Layout layoutOf(const std::string& document) {
  Layout layout;
  std::istringstream in(document);
  std::string line;
  int count = 0;
  int first = 0;
  while (std::getline(in, line)) {
    if (line.rfind("NextLine (", 0) == 0 || line.rfind("NextLine \n", 0) == 0 || line == "NextLine ") {
      // "NextLine (" is ten characters, so atoi starts at the number field and skips its blanks:
      // "NextLine (  71 ) show" gives 71. Under -nl the text itself stands there, so the value
      // means something only for numbered output.
      if (count == 0) first = std::atoi(line.c_str() + 10);
      ++count;
    } else if (line.rfind("NextLine ", 0) == 0 && line.rfind("NextLine( )", 0) != 0) {
      ++count;
    } else if (line == "restore") {
      // The whole line must equal "restore", so the trailer's "original_state restore" adds no
      // page.
      layout.linesPerPage.push_back(count);
      layout.firstNumberPerPage.push_back(first);
      count = 0;
    } else if (line == "showpage") {
      ++layout.showpages;
    }
  }
  return layout;
}

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "l" + std::to_string(i) + "\n";
  return text;
}

struct PageCase {
  std::string name;
  std::vector<std::string> options;
  std::string text;
  std::vector<int> linesPerPage;
  std::vector<int> firstNumbers;
  int showpages;
  // Sheets for -c2 and -y, pages for -y2: 150 lines make three pages on two sheets either way, yet
  // -y reports 2 and -y2 reports 3.
  int result;  // pages or sheets reported for the file
};

TEST(Pagination, PageEnds) {
  const std::string exact80(80, 'a');
  const std::vector<PageCase> cases = {
      {"80x70, 70 lines", {"-c80"}, numbered(70), {70}, {1}, 1, 1},
      {"80x70, 77 lines join", {"-c80"}, numbered(77), {77}, {1}, 1, 1},
      {"80x70, 78 lines", {"-c80"}, numbered(78), {70, 8}, {1, 71}, 2, 2},
      {"120x100, 215 lines", {"-c120"}, numbered(215), {100, 100, 15}, {1, 101, 201}, 3, 3},
      {"120x100, 210 lines", {"-c120"}, numbered(210), {100, 110}, {1, 101}, 2, 2},
      {"-space 80x70, 66 lines", {"-c80", "-space"}, numbered(66), {66}, {1}, 1, 1},
      {"-space 80x70, 67 lines", {"-c80", "-space"}, numbered(67), {60, 7}, {1, 61}, 2, 2},
      {"two-up 80x130, 300 lines", {"-c2"}, numbered(300), {130, 130, 40}, {1, 131, 261}, 2, 2},
      {"landscape two-up, 3 pages", {"-y"}, numbered(150), {70, 70, 10}, {1, 71, 141}, 2, 2},
      {"wide 180x70, 78 lines", {"-y1"}, numbered(78), {70, 8}, {1, 71}, 2, 2},
      {"left/right, 3 pages", {"-y2"}, numbered(150), {70, 70, 10}, {1, 71, 141}, 2, 3},
      {"exactly 80 columns", {"-c80"}, exact80 + "\nnext\n", {2}, {1}, 1, 1},
      {"81 columns continue", {"-c80"}, exact80 + "b\nnext\n", {3}, {1}, 1, 1},
      {"-l form feed line ends page", {"-c80", "-l"}, "a\n\f\nb\n", {2, 1}, {1, 3}, 2, 2},
      {"-l keeps going past L", {"-c80", "-l"}, numbered(78), {77, 1}, {1, 78}, 2, 2},
      {"empty file", {"-c80"}, "", {}, {}, 0, 0},
      {"no final line end", {"-c80"}, "a\nb", {2}, {1}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::string file = dir.write("f.txt", c.text, test::kPinnedTime);
    std::vector<std::string> args{"tavox"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(file);
    auto out = test::runFormatter(args);
    Layout layout = layoutOf(out.document);
    EXPECT_EQ(layout.linesPerPage, c.linesPerPage);
    EXPECT_EQ(layout.firstNumberPerPage, c.firstNumbers);
    EXPECT_EQ(layout.showpages, c.showpages);
    // A file with no pages gets no message at all, not a count of 0.
    std::string expectedMessage = c.result > 0 ? "f.txt\t\t" + std::to_string(c.result) + " page\n" : "";
    EXPECT_EQ(out.messages, expectedMessage);
  }
}

TEST(Pagination, ContinuationLinesAndEscapes) {
  test::TempDir dir;
  // 81 columns, then characters that PostScript strings need escaped, then blanks only. The
  // continuation takes no number, so the next source line is 2, and the blank line keeps its
  // number but shows no string.
  std::string file = dir.write("f.txt", std::string(80, 'a') + "b\na(b)c\\d\n   \n", test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-c80", file});
  EXPECT_NE(out.document.find("NextLine (   1 ) show (" + std::string(80, 'a') + ") show\n"
                              "NextLine (     ) show (b) show\n"
                              "NextLine (   2 ) show (a\\(b\\)c\\\\d) show\n"
                              "NextLine (   3 ) show \n"),
            std::string::npos);
  auto plain = test::runFormatter({"tavox", "-c80", "-nl", file});
  EXPECT_NE(plain.document.find("NextLine (b) show\nNextLine (a\\(b\\)c\\\\d) show\nNextLine \n"),
            std::string::npos);
}

TEST(Pagination, FormFeedUnderDashOption) {
  test::TempDir dir;
  // Inside a line the form feed shows as one "^" and the text after it stays on the same display
  // line.
  std::string file = dir.write("f.txt", "ab\fcd\n", test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-l", file});
  EXPECT_NE(out.document.find("NextLine (   1 ) show (ab^cd) show\n"), std::string::npos);
}

TEST(Pagination, LineNumbersGrowPastFourDigits) {
  test::TempDir dir;
  std::string file = dir.write("f.txt", numbered(10001), test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-c80", file});
  // 9999 fills the four-digit field; from 10000 on the field widens and no digit is cut.
  EXPECT_NE(out.document.find("NextLine (9999 ) show (l9999) show\n"), std::string::npos);
  EXPECT_NE(out.document.find("NextLine (10000 ) show (l10000) show\n"), std::string::npos);
  EXPECT_NE(out.document.find("NextLine (10001 ) show (l10001) show\n"), std::string::npos);
  // 10001 = 142 full pages of 70 and 61 more lines.
  EXPECT_EQ(out.messages, "f.txt\t\t143 page\n");
}

// In the two-up formats each file starts a sheet; in left/right the halves
// run on, so a file after an odd total starts on a right half.
TEST(Pagination, SheetsAcrossFiles) {
  test::TempDir dir;
  std::string three = dir.write("three.txt", numbered(150), test::kPinnedTime);
  std::string one = dir.write("one.txt", numbered(3), test::kPinnedTime);
  auto twoUp = test::runFormatter({"tavox", "-y", three, one});
  // Two sheets for the three pages of the first file and one for the second, whose page does not
  // fill the free half.
  EXPECT_EQ(layoutOf(twoUp.document).showpages, 3);
  EXPECT_EQ(twoUp.messages, "three.txt\t2 page\none.txt\t\t1 page\nTotal 3 page.\n");
  auto leftRight = test::runFormatter({"tavox", "-y2", one, one});
  // Two one-page files share one sheet, left and right half.
  EXPECT_EQ(layoutOf(leftRight.document).showpages, 1);
  EXPECT_NE(leftRight.document.find("%%Pages: 1\n"), std::string::npos);
  // The second file's page is a right half: no sheet comment of its own.
  EXPECT_EQ(leftRight.document.find("%%Page: 2"), std::string::npos);
}

}  // namespace
}  // namespace tavox
