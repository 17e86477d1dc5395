// Sources without an input-code option: each one that is UTF-8 by its
// start is read as -utf8 reads it, every other as Shift-JIS, as before.
// Through the real command, with the file's date pinned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

std::string fixture(const std::string& code) {
  return test::readFile(test::testDataPath("formatter/data/nihongo." + code + ".txt"));
}

// 7-bit JIS of the EUC fixture's two-byte characters; its half-width
// katakana stay single 8-bit bytes, as some mail programs write them.
std::string sevenBitJis(const std::string& euc) {
  std::string out;
  bool twoByte = false;
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto c = static_cast<unsigned char>(euc[i]);
    const bool pair = c >= 0xA1 && i + 1 < euc.size();
    if (pair != twoByte) out += pair ? "\x1b$B" : "\x1b(B";
    twoByte = pair;
    if (c == 0x8E && i + 1 < euc.size()) {
      out += euc[++i];
    } else if (pair) {
      out += static_cast<char>(c & 0x7F);
      out += static_cast<char>(euc[++i] & 0x7F);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

test::CommandResult tavox(const std::string& option, const std::string& file) {
  std::vector<std::string> argv{TAVOX_BINARY};
  if (!option.empty()) argv.push_back(option);
  argv.push_back(file);
  return test::runCommand(argv);
}

struct Source {
  const char* name;
  std::string bytes;
  const char* readAs;  // the option that gives the same document
};

TEST(InputDetection, EachSourceIsReadInItsCode) {
  const std::string ascii(60000, 'a');
  const std::string lines = [] {
    std::string text;
    for (int i = 0; i < 1500; ++i) text += "line " + std::to_string(i) + " of plain text, no kanji here\n";
    return text;  // 55 KiB and more
  }();
  const std::vector<Source> sources = {
      {"UTF-8", fixture("utf8"), "-utf8"},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + fixture("utf8"), "-utf8"},
      {"UTF-8 whose first multi-byte character comes late", lines + "漢字はここから\n", "-utf8"},
      {"UTF-8 with an invalid byte after the first 64 KiB", fixture("utf8") + lines + lines + "bad \xFF byte\n",
       "-utf8"},
      {"Shift-JIS", fixture("sjis"), "-sjis"},
      {"EUC", fixture("euc"), "-sjis"},
      {"7-bit JIS", sevenBitJis(fixture("euc")), "-sjis"},
      {"pure ASCII", lines, "-sjis"},
      {"UTF-8 with an invalid byte early", "日本\xFF\n" + fixture("utf8"), "-sjis"},
      {"first multi-byte character after the first 64 KiB", lines + lines + "漢字\n", "-sjis"},
      {"a line of ASCII, then no line feed", ascii, "-sjis"},
  };
  test::TempDir dir;
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    const std::string file = dir.write("t.txt", s.bytes, kPinnedTime);
    const auto detected = tavox("", file);
    const auto forced = tavox(s.readAs, file);
    EXPECT_EQ(detected.status, 0);
    EXPECT_FALSE(detected.out.empty());
    EXPECT_TRUE(detected.out == forced.out) << "differs from the document of " << s.readAs;
    EXPECT_EQ(detected.err, forced.err);
    // A UTF-8 source read as Shift-JIS is another document: the test can fail.
    if (std::string(s.readAs) == "-utf8") {
      EXPECT_FALSE(detected.out == tavox("-sjis", file).out);
    }
  }
}

TEST(InputDetection, AnEmptyFileIsNoPages) {
  test::TempDir dir;
  const std::string file = dir.write("empty.txt", "", kPinnedTime);
  const auto detected = tavox("", file);
  EXPECT_EQ(detected.out, tavox("-sjis", file).out);
  EXPECT_EQ(detected.err, "");
}

// Standard input is judged like a file, and so is each file of a run on its own.
TEST(InputDetection, StandardInputAndEachFileOfARun) {
  auto clock = [] { return kPinnedTime; };
  const std::string utf8 = fixture("utf8");
  EXPECT_EQ(test::runFormatter({"tavox"}, utf8, clock).document,
            test::runFormatter({"tavox", "-utf8"}, utf8, clock).document);
  EXPECT_EQ(test::runFormatter({"tavox"}, fixture("sjis"), clock).document,
            test::runFormatter({"tavox", "-sjis"}, fixture("sjis"), clock).document);

  test::TempDir dir;
  const std::string u = dir.write("u.txt", utf8, kPinnedTime);
  const std::string s = dir.write("s.txt", fixture("sjis"), kPinnedTime);
  const auto both = test::runFormatter({"tavox", "-nh", u, s});
  const std::string one = test::runFormatter({"tavox", "-nh", "-utf8", u}).document;
  const std::string two = test::runFormatter({"tavox", "-nh", "-sjis", s}).document;
  // The Shift-JIS file's pages are the UTF-8 file's pages: the fixtures
  // hold the same text. So the run shows the same pages twice.
  const std::string pages = one.substr(one.find("%%Page:"), one.find("%%Trailer") - one.find("%%Page:"));
  EXPECT_NE(both.document.find(pages), std::string::npos);
  EXPECT_EQ(two.substr(two.find("%%Page:"), two.find("%%Trailer") - two.find("%%Page:")), pages);
}

// An option names the code for every source: -sjis reads UTF-8 as Shift-JIS.
TEST(InputDetection, AnOptionTurnsDetectionOff) {
  test::TempDir dir;
  const std::string file = dir.write("t.txt", fixture("utf8"), kPinnedTime);
  EXPECT_EQ(tavox("-sjis", file).out, test::runFormatter({"tavox", "-sjis", file}).document);
  EXPECT_NE(tavox("-sjis", file).out, tavox("", file).out);
  EXPECT_NE(tavox("-euc", file).out, tavox("", file).out);
}

}  // namespace
}  // namespace tavox
