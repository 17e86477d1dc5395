// Japanese input that is cut short, malformed or very dense: every document
// still ends with its trailer, and nothing is lost that can be shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

bool endsWithTrailer(const std::string& document) {
  const std::string tail = "%%Trailer\n";
  return document.find(tail) != std::string::npos &&
         document.compare(document.size() - 23, 23, "original_state restore\n") == 0;
}

std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(JapaneseInput, MalformedAndCutShort) {
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string text;
    std::string expected;  // a piece the document must hold
    int notPrintable;      // the count the warning gives, 0 for none
  };
  const std::vector<Case> cases = {
      {"lead byte at end of file", {}, "ab\x93", "(ab) show\n", 1},
      {"EUC first byte at end of file", {"-euc"}, "ab\xc6", "(ab) show\n", 1},
      {"escape cut by end of input", {}, "ab\x1b$", "(ab $) show\n", 1},
      {"escape cut by a line end", {}, "ab\x1b\ncd\x1b(\nef\n", "(ab) show\nNextLine (   2 ) show (cd \\() show\n", 2},
      {"control bytes", {"-euc"}, "a\rb\bc\x7f" "d\n", "(a b c d) show\n", 3},
      {"JIS pair cut by end of input", {}, "ab\x1b$B\x46", "(ab) show\n", 1},
      // The line feed is taken as the second byte, so the line goes on;
      // the pair is no character and shows as the geta mark.
      {"lead byte before line end", {}, "x\x93\nnext\n", "NextLine (   1 ) show (x  next) show\n", 1},
      {"lead byte before line end is the geta", {}, "x\x93\nnext\n", "2 0 <222e> ashow\n", 1},
      {"Shift-JIS user-defined area is the geta", {}, "\xf0\x40\n", "2 0 <222e> ashow\n", 1},
      {"EUC pair cut by a blank is the geta", {"-euc"}, "\xb0 b\n", "2 0 <222e> ashow\n", 1},
      // A byte that begins no character is a blank wherever it stands,
      // taking no byte after it.
      {"lone high byte ends a line", {}, "tail\xfd\n", "(tail) show\n", 1},
      {"lone high bytes before other bytes", {}, "a\xfd" "b\x80" "c\n", "(a b c) show\n", 2},
      {"lone high byte before a pair", {}, "a\xff\x82\xa0" "c\n", "(a   c) show\n", 1},
      {"lone high bytes in EUC", {"-euc"}, "a\x8e" "Ab\x85" "c\n", "(a Ab c) show\n", 2},
      {"half-width katakana at end of file", {}, "k\xb1", "1 0 <b1> ashow\n", 0},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"tavox"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir.write("in.txt", c.text, test::kPinnedTime));
    auto out = test::runFormatter(args);
    EXPECT_TRUE(endsWithTrailer(out.document));
    EXPECT_NE(out.document.find(c.expected), std::string::npos);
    const std::string warning =
        c.notPrintable == 0 ? ""
                            : "in.txt: " + std::to_string(c.notPrintable) + " characters not printable, shown as 〓\n";
    EXPECT_EQ(out.messages, "in.txt\t\t1 page\n" + warning);
    EXPECT_EQ(out.result, FormatterResult::complete);
  }
}

// An EUC 0x8E before anything but a half-width katakana begins no
// character: it is a blank in its column, counted as not printable, and
// every byte after it keeps its own place (none is taken as the second byte
// of a pair begun by the 0x8E).
TEST(JapaneseInput, EucSingleShiftAloneLosesNothing) {
  struct Case {
    std::string name;
    std::string text;
    std::string line;   // the line's text in the document
    std::string kanji;  // its two-byte run and where it is set, or "" for none
  };
  const std::vector<Case> cases = {
      {"before a 7-bit JIS pair", "ab\x8E\x1B$Bp!\x1B(Bc\n", "(ab   c) show\n",
       "5 8 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n2 0 <7021> ashow\n"},
      {"before a letter", "a\x8E" "Ab\n", "(a Ab) show\n", ""},
      {"before a tab", "a\x8E\tx\n", "(a       x) show\n", ""},
      {"before the line end", "ab\x8E\n", "(ab) show\n", ""},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = test::runFormatter({"tavox", "-euc", dir.write("in.txt", c.text, test::kPinnedTime)});
    EXPECT_NE(out.document.find("NextLine (   1 ) show " + c.line), std::string::npos);
    if (c.kanji.empty()) {
      EXPECT_EQ(out.document.find("ashow"), std::string::npos);
    } else {
      EXPECT_NE(out.document.find(c.kanji), std::string::npos);
    }
    EXPECT_EQ(out.messages, "in.txt\t\t1 page\nin.txt: 1 characters not printable, shown as 〓\n");
  }
}

// 90 two-byte characters fill a 180-column line as one run.
TEST(JapaneseInput, RunOfNinetyCharacters) {
  test::TempDir dir;
  std::string file = dir.write("wide.txt", repeat("\x88\xa0", 90) + "\n", test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-y1", "-k", file});
  EXPECT_NE(out.document.find("2 0 <" + repeat("3022", 90) + "> ashow\n"), std::string::npos);
  EXPECT_TRUE(endsWithTrailer(out.document));
}

// Thousands of runs on one page go into several run blocks; the next page
// reuses them and shows the same runs again.
TEST(JapaneseInput, ThousandsOfRunsOnAPage) {
  test::TempDir dir;
  const std::string line = repeat("\x88\xa0 \xb1 ", 20) + "\n";  // 20 kanji and 20 katakana runs
  std::string file = dir.write("dense.txt", repeat(line, 200), test::kPinnedTime);
  auto out = test::runFormatter({"tavox", file});
  EXPECT_EQ(out.messages, "dense.txt\t2 page\n");
  std::size_t count = 0;
  for (std::size_t at = 0; (at = out.document.find("2 0 <3022> ashow\n", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 200u * 20u);
  count = 0;
  for (std::size_t at = 0; (at = out.document.find("1 0 <b1> ashow\n", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 200u * 20u);
  EXPECT_TRUE(endsWithTrailer(out.document));
}

}  // namespace
}  // namespace tavox
