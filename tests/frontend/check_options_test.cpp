// checkOptions: tokens, replacements with their message boxes, the
// 255-character token, and no limit on how many there are.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/print_job.h"
#include "frontend_support.h"

namespace tavox {
namespace {

struct Checked {
  std::vector<std::string> options;
  std::vector<std::string> boxes;
};

Checked check(const std::string& text) {
  test::BoxRecorder boxes;
  Checked result;
  result.options = checkOptions(text, boxes);
  result.boxes = boxes.texts();
  return result;
}

using V = std::vector<std::string>;

TEST(CheckOptions, Table) {
  const std::string wrong = texts::wrongOption, format = texts::formatNotAnOption;
  const std::string max(255, 'a');
  struct Case {
    std::string text;
    V options;
    V boxes;
  };
  const std::vector<Case> cases = {
      {"", {}, {}},
      {"   ", {}, {}},
      {"-nl -m", {"-nl", "-m"}, {}},
      {"-utf8 -k", {"-utf8", "-k"}, {}},  // the input code is an option, not a format
      {"  -nl    -m  ", {"-nl", "-m"}, {}},
      {"nl", {"-h"}, {wrong}},
      {"-y1 -k", {"-h1", "-k"}, {format}},
      {"x -c80", {"-h", "-h80"}, {wrong, format}},
      {"-C100 -Y -c", {"-h100", "-h", "-h"}, {format, format, format}},
      {"-", {"-"}, {}},
      {"-t4\t-nl", {"-t4\t-nl"}, {}},  // a tab belongs to the token
      {"-" + max.substr(1), {"-" + max.substr(1)}, {}},                  // 255 characters: whole
      {"-" + max, {"-" + max.substr(1), "-h"}, {wrong}},                 // 256: 255, then "a"
      {"-b" + max.substr(2) + "-k", {"-b" + max.substr(2), "-k"}, {}},  // the 256th begins the next token
  };
  for (const Case& c : cases) {
    Checked r = check(c.text);
    EXPECT_EQ(r.options, c.options) << "text [" << c.text << "]";
    EXPECT_EQ(r.boxes, c.boxes) << "text [" << c.text << "]";
  }
}

TEST(CheckOptions, AnyNumberOfLongOptionsIsKept) {
  std::string text;
  V expected;
  for (int i = 0; i < 200; ++i) {
    expected.push_back("-" + std::string(254, static_cast<char>('a' + i % 2)));
    text += expected.back() + " ";
  }
  EXPECT_EQ(check(text).options, expected);
}

}  // namespace
}  // namespace tavox

namespace tavox {
namespace {

// The check a front end makes before it opens a job: the first token it
// would not take, named, in the order checkOptions meets them.
TEST(OptionTextProblem, NamesTheFirstTokenRefused) {
  struct Row {
    std::string text;
    std::optional<std::string> problem;
  };
  const std::vector<Row> rows = {
      {"", std::nullopt},
      {"  -nl   -k  -t4 ", std::nullopt},
      {"-bmissing.xbm", std::nullopt},
      {"nl", "\"nl\" is not an option: options begin with \"-\""},
      {"-nl -y1 -k", "\"-y1\" is a format, not an option: choose the format on its own"},
      {"-C80", "\"-C80\" is a format, not an option: choose the format on its own"},
      {"-zz -nl", "option not understood: -zz"},
      {"-nl x -zz", "\"x\" is not an option: options begin with \"-\""},
  };
  for (const Row& row : rows) EXPECT_EQ(optionTextProblem(row.text), row.problem) << row.text;
}

TEST(HabitOptions, FormatAndOptionsOfTavoxAsThePrintCommandsTakeThem) {
  struct Case {
    const char* text;
    const char* layout;  // the format's option, or null
    const char* optionText;
    const char* problem;  // or null
  };
  const Case cases[] = {
      {"", nullptr, "", nullptr},
      {"  -k   -nl ", nullptr, "-k -nl", nullptr},
      {"-c80 -k", "-c80", "-k", nullptr},
      {"-y2 -nl -c100", "-c100", "-nl", nullptr},  // the last format counts
      {"-k notes.txt", nullptr, "", "\"notes.txt\" is not an option: options begin with \"-\""},
      {"-c81", nullptr, "", "\"-c81\" is none of the formats"},
      {"-ps", nullptr, "-ps", nullptr},  // not a format letter: an option like the rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const HabitOptions habit = readHabitOptions(c.text);
    EXPECT_EQ(habit.layout == nullptr ? std::string() : std::string(habit.layout->option),
              c.layout == nullptr ? std::string() : std::string(c.layout));
    EXPECT_EQ(habit.optionText, c.optionText);
    EXPECT_EQ(habit.problem.value_or(""), c.problem == nullptr ? "" : c.problem);
  }
}

}  // namespace
}  // namespace tavox
