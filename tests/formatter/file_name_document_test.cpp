// Japanese file names in the page header, in the Japanese font, and in the
// contents entries, whether the name is UTF-8 or Shift-JIS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

const std::string kUtf8Name = "日本.txt";
const std::string kSjisName = "\x93\xFA\x96\x7B.txt";

// The names a file can have here: a name of Shift-JIS bytes only where
// names are bytes (POSIX); Windows names are Unicode.
std::vector<std::string> japaneseNames() {
  if (test::kPosixFixtures) return {kUtf8Name, kSjisName};
  return {kUtf8Name};
}

// The header's name line of a default page: the ASCII part in Times-Bold,
// the rest in the Japanese font by UCS-2 codes.
const std::string kHeaderName =
    "200 uppos moveto /Ryumin-Light-UniJIS-UCS2-H findfont 8 scalefont setfont\n"
    "<65e5672c> show\n"
    "/Times-Bold-Straight findfont 8 scalefont setfont\n"
    "(.txt) show\n"
    "450 uppos moveto (page 1) show\n";

TEST(FileNameDocument, HeaderShowsTheNameInTheJapaneseFont) {
  test::TempDir dir;
  for (const std::string& name : japaneseNames()) {
    const std::string file = dir.write(name, "text\n", kPinnedTime);
    const auto out = test::runFormatter({"tavox", file});
    EXPECT_NE(out.document.find(kHeaderName), std::string::npos) << out.document.substr(0, 900);
    EXPECT_EQ(out.messages, name + "\t1 page\n");
  }
}

TEST(FileNameDocument, NamesWithTheJapaneseFirstAndLastAndThroughout) {
  struct Case {
    std::string name;
    std::string line;  // what follows "200 uppos moveto "
  };
  const std::string japanese = "/Ryumin-Light-UniJIS-UCS2-H findfont 8 scalefont setfont\n";
  const std::string back = "/Times-Bold-Straight findfont 8 scalefont setfont\n";
  const std::vector<Case> cases = {
      {"a(1)①", "(a\\(1\\)) show\n" + japanese + "<2460> show\n" + back},
      {"髙", japanese + "<9ad9> show\n" + back},
      {"x😀y", "(x) show\n" + japanese + "<3013> show\n" + back + "(y) show\n"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::string file = dir.write(c.name, "text\n", kPinnedTime);
    const auto out = test::runFormatter({"tavox", file});
    EXPECT_NE(out.document.find("200 uppos moveto " + c.line + "450 uppos moveto (page 1) show\n"),
              std::string::npos)
        << c.name;
  }
}

TEST(FileNameDocument, ContentsEntryHoldsTheNameInShiftJis) {
  test::TempDir dir;
  for (const std::string& name : japaneseNames()) {
    const std::string file = dir.write(name, "text\n", kPinnedTime);
    const auto out = test::runFormatter({"tavox", "-m", file});
    // The entry's first line of the contents page: 日本 as a run of JIS
    // codes at column 0, then ".txt" and the leader in Courier.
    EXPECT_NE(out.document.find("(    .txt" + std::string(62, '.') + "   1) show\n"), std::string::npos) << name;
    EXPECT_NE(out.document.find("5 0 mul 1.2 mul uppos linePitch 5 3 add mul sub moveto\n2 0 <467c4b5c> ashow\n"),
              std::string::npos)
        << name;
  }
}

// A name longer than the entry is cut after its 70th column, not inside a
// two-byte character.
TEST(FileNameDocument, ContentsEntryCutsWholeCharacters) {
  test::TempDir dir;
  const std::string name = std::string(69, 'a') + "日本";
  const std::string file = dir.write(name, "text\n", kPinnedTime);
  const auto out = test::runFormatter({"tavox", "-m", file});
  EXPECT_NE(out.document.find("(" + std::string(69, 'a') + ".   1) show\n"), std::string::npos);
}

TEST(FileNameDocument, AsciiNamesKeepTheirHeader) {
  test::TempDir dir;
  const std::string file = dir.write("a(1).txt", "text\n", kPinnedTime);
  const auto out = test::runFormatter({"tavox", file});
  EXPECT_NE(out.document.find("/Times-Bold-Straight findfont 8 scalefont setfont\n"
                              "0 uppos moveto (Sun Jun 10 09:30:00 2001) show\n"
                              "200 uppos moveto (a\\(1\\).txt) show\n450 uppos moveto (page 1) show\n"),
            std::string::npos);
  EXPECT_EQ(out.document.find("UniJIS"), std::string::npos);
}

}  // namespace
}  // namespace tavox
