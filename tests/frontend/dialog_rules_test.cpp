// What the Windows dialog decides without Windows: run on both systems.
#include "frontend/dialog_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavox::dialogrules {
namespace {

using namespace std::string_literals;

// With nothing stored the answer is 1012; a stored number comes back as it is, with no check
// against a list.
TEST(DialogRules, StoredFormatOrTheFirstStartOne) {
  EXPECT_EQ(formatFromStored(std::nullopt), 1012);
  EXPECT_EQ(formatFromStored(1016u), 1016);
  // An id that names no radio button is kept: none is then checked.
  EXPECT_EQ(formatFromStored(1017u), 1017);
}

// The limit is 127 bytes. One byte more and the stored text is dropped whole, where
// optionFieldText would cut it.
TEST(DialogRules, StoredOptionKeptOnlyWhenItFits) {
  EXPECT_EQ(optionFromStored(""), "");
  EXPECT_EQ(optionFromStored("-nl -k"), "-nl -k");
  EXPECT_EQ(optionFromStored(std::string(127, 'x')), std::string(127, 'x'));
  EXPECT_EQ(optionFromStored(std::string(128, 'x')), "");
}

// The limit counts bytes, not characters, and a character is never split. 130 single-byte letters
// are cut to 127.
TEST(DialogRules, OptionFieldCutBeforeACharacter) {
  EXPECT_EQ(optionFieldText("-nl"), "-nl");
  EXPECT_EQ(optionFieldText(std::string(130, 'x')), std::string(127, 'x'));
  // 126 bytes, then a three-byte character that would end past 127.
  const std::string text = std::string(126, 'x') + "日";
  // 126 + 3 = 129 bytes is too long, and a cut at 127 would leave one byte of the last character,
  // so the cut moves back to 126.
  EXPECT_EQ(optionFieldText(text), std::string(126, 'x'));
}

// Blanks around a name do not matter; only a text with nothing else in it names no file.
TEST(DialogRules, BlanksNameNoFile) {
  EXPECT_TRUE(namesNoFile(""));
  EXPECT_TRUE(namesNoFile("   "));
  EXPECT_FALSE(namesNoFile(" a.txt "));
}

TEST(DialogRules, LogFollowsTheClientArea) {
  struct Case {
    int width, height, top;
    Place expected;
  };
  // The margin is 8 at the left, right and bottom: 466 - 8 - 8 = 450 wide, and 583 - 300 - 8 = 275
  // high. The position stays 8, 300 even when the size falls to zero.
  const std::vector<Case> cases = {
      {466, 583, 300, {8, 300, 450, 275}},
      {10, 200, 300, {8, 300, 0, 0}},   // smaller than the margins: nothing below zero
      {0, 0, 300, {8, 300, 0, 0}},      // minimised
  };
  for (const Case& c : cases) {
    const Place place = logPlace(c.width, c.height, c.top);
    EXPECT_EQ(place.x, c.expected.x);
    EXPECT_EQ(place.y, c.expected.y);
    EXPECT_EQ(place.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(place.height, c.expected.height) << c.width << "x" << c.height;
  }
}

// Tokens are split at spaces and taken from the left, so "-nl -C100 x" reports "-C100" although
// "x" is wrong too. An empty answer means that no option is wrong.
TEST(DialogRules, FirstWrongOptionIsTheOneTheCheckReplaces) {
  struct Case {
    const char* text;
    const char* wrong;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"-nl -k -m", ""},
      {"nl", "nl"},
      {"-k -y1", "-y1"},
      {"-nl -C100 x", "-C100"},
      {"x -c80", "x"},
      {"-nl\t-k", ""},  // a tab belongs to its token, which begins with '-'
  };
  for (const Case& c : cases) EXPECT_EQ(firstWrongOption(c.text), c.wrong) << c.text;
}

TEST(DialogRules, ChooserAnswerMadeDirectoryAndNames) {
  struct Case {
    std::string answer;
    bool ok;
    const char* directory;
    const char* names;
  };
  // The s suffix keeps the NUL bytes, which separate the directory from the names. A single entry
  // is a full path, split at its last separator. Blanks in a name become '?', since a space
  // separates names in the result; the directory keeps its blanks. A root loses its backslash:
  // "C:\" gives "C:".
  const std::vector<Case> cases = {
      {"C:\\doc\\a.txt\0"s, true, "C:\\doc", "a.txt"},
      {"C:\\a.txt\0"s, true, "C:", "a.txt"},
      {"C:\\doc\0a.txt\0b.txt\0"s, true, "C:\\doc", "a.txt b.txt"},
      {"C:\\\0a.txt\0b.txt\0"s, true, "C:", "a.txt b.txt"},
      {"C:\\doc\0my notes.txt\0日本語.txt\0"s, true, "C:\\doc", "my?notes.txt 日本語.txt"},
      {"C:\\my docs\\a b.txt\0"s, true, "C:\\my docs", "a?b.txt"},
      {""s, false, "", ""},
      {"\0"s, false, "", ""},
  };
  for (const Case& c : cases) {
    // The separator is passed in, so Windows paths are split the same way on either system.
    const FileSelection selection = selectionFromChooserAnswer(c.answer, '\\');
    EXPECT_EQ(selection.ok, c.ok) << c.names;
    EXPECT_EQ(selection.directory, c.directory) << c.names;
    EXPECT_EQ(selection.names, c.names);
  }
}

}  // namespace
}  // namespace tavox::dialogrules
