// The table of contents: its entries, its pass, and its temporary file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formatter/formatter.h"
#include "formatter/run.h"
#include "support/test_support.h"

namespace tavox {
namespace {

const std::string kHeading = std::string(30, ' ') + "\x96\xda\x81\x40\x8e\x9f\n\n\n\n";

std::string entry(const std::string& name, int page) {
  std::string line = name.substr(0, 70);
  line += std::string(70 - line.size(), '.');
  char number[16];
  std::snprintf(number, sizeof number, "%4d\n", page);
  return "\n" + line + number;
}

// Runs addContentsEntry for each (name, pages before it) into a file, the
// first page printed as firstPageOffset + 1.
std::string contentsOf(const std::vector<std::pair<std::string, int>>& entries, int firstPageOffset = 0) {
  ContentsFile contents;
  contents.file = std::tmpfile();
  for (const auto& [name, before] : entries) addContentsEntry(contents, name, firstPageOffset + before + 1LL);
  std::FILE* file = contents.file;
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;  // the contents file closes it
}

TEST(Contents, Entries) {
  EXPECT_EQ(contentsOf({{"a.txt", 0}}), kHeading + entry("a.txt", 1));
  EXPECT_EQ(entry("a.txt", 1), "\na.txt" + std::string(65, '.') + "   1\n");
  EXPECT_EQ(contentsOf({{"a.txt", 0}, {"b.txt", 3}}, 9), kHeading + entry("a.txt", 10) + entry("b.txt", 13));
  const std::string longName(75, 'n');
  EXPECT_EQ(contentsOf({{longName, 0}}), kHeading + entry(std::string(70, 'n'), 1));
  // A "%" in a name is text, not a format.
  EXPECT_EQ(contentsOf({{"100%d.txt", 0}}), kHeading + entry("100%d.txt", 1));
}

TEST(Contents, HeadingEveryThirtyThreeEntries) {
  std::vector<std::pair<std::string, int>> entries;
  std::string expected;
  for (int i = 0; i < 34; ++i) {
    entries.push_back({"f" + std::to_string(i), i});
    if (i % 33 == 0) expected += kHeading;
    expected += entry("f" + std::to_string(i), i + 1);
  }
  EXPECT_EQ(contentsOf(entries), expected);
}

class ContentsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    previousTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (previousTmp_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", previousTmp_.c_str(), 1);
  }
  bool tmpIsEmpty() const { return std::filesystem::is_empty(tmp_.path()); }
  test::TempDir tmp_;
  test::TempDir files_;
  std::string previousTmp_;
};

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "l" + std::to_string(i) + "\n";
  return text;
}

TEST_F(ContentsRun, ContentsPagesAfterTheFiles) {
  std::string a = files_.write("a.txt", numbered(250), test::kPinnedTime);
  std::string b = files_.write("b.txt", numbered(5), test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-m", "-page10", a, b});
  EXPECT_EQ(out.messages, "a.txt\t\t3 page\nb.txt\t\t1 page\nTotal 4 page.\nTable of contents 1 page.\n");
  // The 120x100 run's contents page is 80x70 at scale 4/4, after a new lineCount.
  std::size_t redefined = out.document.find("showpage\n/lineCount 77 def\n%%Page: 5 5\n66 0 translate\n"
                                            "0 uppos moveto\nsave\n4 4 div 4 4 div scale\n");
  ASSERT_NE(redefined, std::string::npos);
  std::string contents = out.document.substr(redefined);
  EXPECT_NE(contents.find("NextLine (a.txt" + std::string(65, '.') + "  10) show\n"), std::string::npos);
  EXPECT_NE(contents.find("NextLine (b.txt" + std::string(65, '.') + "  13) show\n"), std::string::npos);
  // No page numbers and no header on contents pages; the trailer counts the files' pages.
  EXPECT_EQ(contents.find(") Page\n"), std::string::npos);
  EXPECT_NE(contents.find("%%Trailer\n%%Pages: 4\n"), std::string::npos);
  EXPECT_TRUE(tmpIsEmpty());
}

// The contents pass always sets 77-line pages; the document's lineCount
// must say so whenever it differs, -space included.
TEST_F(ContentsRun, LineCountMatchesTheContentsPages) {
  std::string a = files_.write("a.txt", numbered(3), test::kPinnedTime);
  struct Case {
    std::vector<std::string> options;
    bool redefined;
  };
  const std::vector<Case> cases = {
      {{"-c80"}, false}, {{"-c80", "-space"}, true}, {{"-y", "-space"}, true},
      {{"-y1"}, false},  {{"-c100"}, true},          {{"-y2"}, false}};
  for (const auto& c : cases) {
    std::vector<std::string> args{"tavox", "-m"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(a);
    auto out = test::runFormatter(args);
    std::string label = c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : "");
    EXPECT_EQ(out.document.find("/lineCount 77 def\n%%Page") != std::string::npos, c.redefined) << label;
    EXPECT_NE(out.messages.find("Table of contents 1 page.\n"), std::string::npos) << label;
  }
}

TEST_F(ContentsRun, LeftRightContentsAreTwoUpOnSheetsOfTheirOwn) {
  std::string a = files_.write("a.txt", numbered(3), test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-y2", "-m", a});
  // The file's single left page ends its sheet, the contents start a new one,
  // and the trailer no longer halves the count.
  EXPECT_NE(out.document.find("restore\nshowpage\n%%Page: 2 2\n"), std::string::npos);
  EXPECT_NE(out.document.find("%%Pages: 1\n"), std::string::npos);
}

TEST_F(ContentsRun, TempFileRemovedOnEveryWayOut) {
  std::string empty = files_.write("empty.txt", "", test::kPinnedTime);
  std::string a = files_.write("a.txt", "x\n", test::kPinnedTime);
  const std::vector<std::vector<std::string>> runs = {
      {"tavox", "-m", empty},                 // nothing printed: no pass
      {"tavox", "-m", files_.path() + "/missing"},
      {"tavox", "-m", a},
      {"tavox", "-m", a, "-bad"},             // usage: no file opened at all
  };
  for (const auto& args : runs) {
    auto out = test::runFormatter(args);
    EXPECT_TRUE(tmpIsEmpty()) << args[2];
  }
}

TEST_F(ContentsRun, TwoRunsEachStartWithAHeading) {
  std::string a = files_.write("a.txt", "x\n", test::kPinnedTime);
  auto first = test::runFormatter({"tavox", "-m", a});
  auto second = test::runFormatter({"tavox", "-m", a});
  EXPECT_EQ(first.document, second.document);
  // The heading's two-byte characters are set on display line 0 of the contents page.
  EXPECT_NE(second.document.find("5 30 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n2 0 <4c5c21213c21> ashow\n"),
            std::string::npos);
}

TEST_F(ContentsRun, UnwritableTempDirectory) {
  ::setenv("TMPDIR", "/nonexistent-tavox-dir", 1);
  std::string a = files_.write("a.txt", "x\n", test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-m", a});
  EXPECT_EQ(out.messages, "temp file name create error.\na.txt\t\t1 page\n");
  EXPECT_EQ(out.document.find("/lineCount 77"), std::string::npos);
}

}  // namespace
}  // namespace tavox
