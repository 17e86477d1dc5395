// What could not be printed as itself is said, one line per source after
// its count; it is a warning, the status stays 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

// One source and the count its warning must give. The tests from here on run the built command and
// compare its whole error output, so they also fix the order: a named source's page line, its
// warnings, then the total when one is printed. Text is raw bytes, since some rows are invalid in
// the code they are read in.
struct Case {
  const char* name;
  std::vector<std::string> options;
  std::string text;
  int count;  // 0: no warning
};

TEST(NotPrintable, OneWarningLinePerSourceWithItsCount) {
  // Rows with no option go through detection first. A broken pair counts once, but a cut UTF-8
  // sequence counts once per byte. In "x\x93\nnext\xFD\n" the 0x93 takes the line feed as its
  // second byte (1) and 0xFD stands alone (1), which gives 2.
  const std::vector<Case> cases = {
      {"emoji and an invalid byte in UTF-8", {"-utf8"}, "日本 😀 \xFF ok 😀\n", 3},
      {"found to be UTF-8", {}, "日本 😀 ok 😀\n", 2},
      {"Shift-JIS user-defined area", {}, "\xF0\x40\n", 1},
      {"a cut sequence counts its bytes", {"-utf8"}, "a\xE6\x97\n", 2},
      {"characters the font has are printable", {}, "①㈱é©髙 ¥\xC2\xA0\n", 0},
      {"the geta mark itself is printable", {}, "〓\n", 0},
      {"Shift-JIS lead before a line feed and a stray high byte", {}, "x\x93\nnext\xFD\n", 2},
      {"an unassigned CP932 extension", {}, "\x87\x9F\n", 1},
      {"EUC pair cut by an ASCII byte", {"-euc"}, "\xC6" "a\n", 1},
      {"clean Shift-JIS", {}, "\x93\xFA\x96\x7B\x87\x40\n", 0},
      {"Shift-JIS bytes that begin no character", {"-sjis"}, "a\xFD" "b\xFE" "c\xFF" "d\x80\n", 4},
      {"EUC bytes that begin no character", {"-euc"}, "a\x8E" "Ab\x80\xA0\xFF\n", 4},
      {"EUC JIS X 0212 character", {"-euc"}, "\x8F\xB0\xA1\n", 1},
      {"a 7-bit JIS pair cut by its line end", {"-sjis"}, "\x1B$B\x30\nx\n", 1},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.write("u.txt", c.text, kPinnedTime);
    std::vector<std::string> argv{TAVOX_BINARY};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(file);
    const auto out = test::runCommand(argv);
    const std::string warning =
        c.count == 0 ? "" : "u.txt: " + std::to_string(c.count) + " characters not printable, shown as 〓\n";
    // Equality, not a search: a row with count 0 fails if any warning appears, and a single named
    // file must get no total line.
    EXPECT_EQ(out.err, "u.txt\t\t1 page\n" + warning);
    EXPECT_EQ(out.status, 0);
  }
}

// Text after a Ctrl-Z, which ends the input, is said after the count (and
// alone when nothing came before it); a file that merely ends in Ctrl-Z,
// or is padded with them, is whole.
TEST(TextAfterCtrlZ, SaidAfterTheCount) {
  const std::string said = "z.txt: the rest after Ctrl-Z (byte 26) not printed\n";
  // Only bytes before the Ctrl-Z are judged: "\xFD\x1A\xFD" counts 1, not 2. With nothing before
  // it there is no page line at all.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\r\nb\x1A" "c\r\n", "z.txt\t\t1 page\n" + said},
      {"a\r\n\x1A", "z.txt\t\t1 page\n"},
      {"a\r\n\x1A\x1A\x1A", "z.txt\t\t1 page\n"},
      {"\x1A" "nothing before it\n", said},
      {"\xFD\x1A\xFD", "z.txt\t\t1 page\nz.txt: 1 characters not printable, shown as 〓\n" + said},
      // Past the first read of 64 KiB; one line of 584 display lines.
      {std::string(70000, 'x') + "\x1A" "tail", "z.txt\t\t6 page\n" + said},
  };
  test::TempDir dir;
  for (const auto& [text, messages] : cases) {
    SCOPED_TRACE(messages);
    // The code is forced, so detection cannot change how bytes such as 0xFD are counted.
    const auto out = test::runCommand({TAVOX_BINARY, "-sjis", dir.write("z.txt", text, kPinnedTime)});
    EXPECT_EQ(out.err, messages);
    EXPECT_EQ(out.status, 0);
  }
  // Standard input gets no page line of its own, so the notice comes first and the total follows.
  const auto piped = test::runCommand({TAVOX_BINARY, "-sjis"}, "a\x1A" "b\n");
  EXPECT_EQ(piped.err, "standard input: the rest after Ctrl-Z (byte 26) not printed\nTotal 1 page.\n");
}

// The count starts again at each source: b.txt, between two sources with warnings, must get none,
// and c.txt reports its own 2 rather than 3.
TEST(NotPrintable, EachSourceCountsItsOwn) {
  test::TempDir dir;
  const std::string a = dir.write("a.txt", "😀\n", kPinnedTime);
  const std::string b = dir.write("b.txt", "clean\n", kPinnedTime);
  const std::string c = dir.write("c.txt", "\xFF\xFE\n日本\n", kPinnedTime);
  const auto out = test::runCommand({TAVOX_BINARY, a, b, c});
  EXPECT_EQ(out.err,
            "a.txt\t\t1 page\na.txt: 1 characters not printable, shown as 〓\n"
            "b.txt\t\t1 page\n"
            "c.txt\t\t1 page\nc.txt: 2 characters not printable, shown as 〓\n"
            "Total 3 page.\n");
  EXPECT_EQ(out.status, 0);
}

// Two equal characters count as 2: occurrences are counted, not distinct characters.
TEST(NotPrintable, StandardInputIsNamedSo) {
  const auto out = test::runCommand({TAVOX_BINARY}, "😀😀\n");
  EXPECT_EQ(out.err, "standard input: 2 characters not printable, shown as 〓\nTotal 1 page.\n");
  EXPECT_EQ(out.status, 0);
}

}  // namespace
}  // namespace tavox
