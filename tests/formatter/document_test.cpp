// Whole documents: the byte-exact contract, checked against golden files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

std::string lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

TEST(Document, WorkedExampleOfOneRun) {
  test::TempDir dir;
  std::string file = dir.write("a.txt", "Hello\nx(y)\n", kPinnedTime);
  auto out = test::runFormatter({"tavox", "-c120", file});
  const std::string expected =
      "%!PS-Adobe-1.0\n"
      "statusdict /a4tray known { statusdict begin a4tray end } if\n"
      "save /original_state exch def\n"
      "clear initgraphics erasepage\n"
      "/lineCount 110 def\n"
      "/DefPitch {\n"
      "\tclippath pathbbox\n"
      "\t\t/frameHeight exch def\n"
      "\t\t/frameWidth  exch def\n"
      "\t\tpop pop\n"
      "\tframeHeight 0.95 mul /uppos exch def\n"
      "\tframeHeight 0.90 mul lineCount div /linePitch exch def\n"
      "\t/height uppos linePitch add def\n"
      "\t} def\n"
      "DefPitch\n"
      "/NextLine {height linePitch sub /height exch def\n"
      " 0 height moveto} def\n"
      "/StraightQuotes {findfont dup length dict begin\n"
      "\t{1 index /FID ne {def} {pop pop} ifelse} forall\n"
      "\t/Encoding Encoding 256 array copy\n"
      "\tdup 39 /quotesingle put dup 96 /grave put def\n"
      "\tcurrentdict end definefont pop} def\n"
      "/Courier-Straight /Courier StraightQuotes\n"
      "/Times-Bold-Straight /Times-Bold StraightQuotes\n"
      "%%Page: 1 1\n"
      "72 0 translate\n"
      "/Times-Bold-Straight findfont 8 scalefont setfont\n"
      "0 uppos moveto (Sun Jun 10 09:30:00 2001) show\n"
      "200 uppos moveto (a.txt) show\n"
      "450 uppos moveto (page 1) show\n"
      "save\n"
      "4 6 div 4 6 div scale\n"
      "DefPitch\n"
      "/Courier-Straight findfont 10 scalefont setfont\n"
      "NextLine( ) show\n"
      "NextLine( ) show\n"
      "NextLine( ) show\n"
      "0 uppos moveto\n"
      "NextLine (   1 ) show (Hello) show\n"
      "NextLine (   2 ) show (x\\(y\\)) show\n"
      "restore\n"
      "showpage\n"
      "%%Trailer\n"
      "%%Pages: 1\n"
      "original_state restore\n";
  EXPECT_EQ(out.document, expected);
  EXPECT_EQ(test::countLines(out.document), 45);
  EXPECT_EQ(out.messages, "a.txt\t\t1 page\n");
}

// A small file with something of everything a plain page shows: escapes,
// a tab, a blank line, a line of blanks only and a wrapped line.
const std::string kSample =
    "int main(void) {\n"
    "\tprintf(\"a\\\\b\\n\");\n"
    "\n"
    "    \n" +
    std::string(130, 'w') + "\n"
    "}\n";

struct GoldenCase {
  std::string golden;
  std::vector<std::string> options;
};

TEST(Document, FirstPageStartOfEveryFormat) {
  const std::vector<GoldenCase> cases = {
      {"format_default.ps", {}},       {"format_c80.ps", {"-c80"}},
      {"format_c100.ps", {"-c100"}},   {"format_c120.ps", {"-c120"}},
      {"format_c2.ps", {"-c2"}},       {"format_y.ps", {"-y"}},
      {"format_y1.ps", {"-y1"}},       {"format_y2.ps", {"-y2"}},
      {"option_nh.ps", {"-nh"}},       {"option_nl.ps", {"-nl"}},
      {"option_page10.ps", {"-page10"}}, {"option_f3_nt.ps", {"-f3", "-nt"}},
  };
  test::TempDir dir;
  std::string file = dir.write("sample.c", kSample, kPinnedTime);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> args{"tavox"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(file);
    auto out = test::runFormatter(args);
    test::expectGolden("formatter/" + c.golden, out.document);
    EXPECT_EQ(out.messages, "sample.c\t1 page\n");
  }
}

// The right half of a two-up sheet has only its translation and body opening.
TEST(Document, RightHalvesOfTwoUpSheets) {
  test::TempDir dir;
  std::string portrait = dir.write("tall.txt", lines(145), kPinnedTime);
  std::string landscape = dir.write("wide.txt", lines(78), kPinnedTime);
  auto c2 = test::runFormatter({"tavox", "-c2", portrait});
  test::expectGolden("formatter/twoup_portrait_two_pages.ps", c2.document);
  EXPECT_EQ(c2.messages, "tall.txt\t1 page\n");
  auto y = test::runFormatter({"tavox", "-y", "-page3", landscape});
  test::expectGolden("formatter/twoup_landscape_two_pages.ps", y.document);
  EXPECT_EQ(y.messages, "wide.txt\t1 page\n");
}

// Left/right pages run on from file to file: a file of 3 pages leaves the
// next file's first page on the right half, and the trailer counts sheets.
TEST(Document, LeftRightHalvesRunOnAcrossFiles) {
  test::TempDir dir;
  std::string first = dir.write("one.txt", lines(148), kPinnedTime);
  std::string second = dir.write("two.txt", lines(5), kPinnedTime);
  auto out = test::runFormatter({"tavox", "-y2", "-nh", first, second});
  test::expectGolden("formatter/leftright_two_files.ps", out.document);
  EXPECT_EQ(out.messages, "one.txt\t\t3 page\ntwo.txt\t\t1 page\nTotal 4 page.\n");
  EXPECT_NE(out.document.find("%%Pages: 2\n"), std::string::npos);
}

int occurrences(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The later of -c and -y wins wholly: nothing of the earlier one stays in
// force, so halves never overlap, every sheet has its %%Page comment, and
// the counts said agree with the sheets written.
TEST(Document, ALaterLayoutOptionWinsWholly) {
  test::TempDir dir;
  std::string a = dir.write("a.txt", lines(10), kPinnedTime);
  std::string b = dir.write("b.txt", lines(200), kPinnedTime);
  struct Case {
    std::string golden;
    std::vector<std::string> args;
    std::string messages;
    int sheets;
  };
  const std::vector<Case> cases = {
      {"layout_y2_then_c2.ps", {"-y2", "-c2", a, b}, "a.txt\t\t1 page\nb.txt\t\t1 page\nTotal 2 page.\n", 2},
      {"layout_y1_then_c2.ps", {"-y1", "-c2", b}, "b.txt\t\t1 page\n", 1},
      {"layout_c2_then_y2.ps", {"-c2", "-y2", a, b}, "a.txt\t\t1 page\nb.txt\t\t3 page\nTotal 4 page.\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> args{"tavox"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto out = test::runFormatter(args);
    test::expectGolden("formatter/" + c.golden, out.document);
    EXPECT_EQ(out.messages, c.messages);
    EXPECT_EQ(occurrences(out.document, "\nshowpage\n"), c.sheets);
    EXPECT_EQ(occurrences(out.document, "\n%%Page: "), c.sheets);
    EXPECT_NE(out.document.find("%%Pages: " + std::to_string(c.sheets) + "\n"), std::string::npos);
  }
}

TEST(Document, LeftRightOddTotalEndsLastSheet) {
  test::TempDir dir;
  std::string first = dir.write("one.txt", lines(3), kPinnedTime);
  auto out = test::runFormatter({"tavox", "-y2", first});
  // One left page: its sheet is ended by the run, and one sheet is counted.
  EXPECT_NE(out.document.find("restore\nshowpage\n%%Trailer\n%%Pages: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace tavox
