// checkOptions: tokens, replacements with their message boxes,
// the 255-character token, the capacity and the 12,800-byte pool.
#include <gtest/gtest.h>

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

Checked check(const std::string& text, int capacity = 1998) {
  test::BoxRecorder boxes;
  std::vector<const char*> slots(static_cast<std::size_t>(capacity > 0 ? capacity : 1));
  ArgumentPool& pool = optionPool();
  int n = checkOptions(text, slots.data(), capacity);
  Checked result;
  for (int i = 0; i < n; ++i) result.options.emplace_back(slots[static_cast<std::size_t>(i)]);
  result.boxes = boxes.texts();
  EXPECT_LE(pool.used(), ArgumentPool::kBytes);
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

TEST(CheckOptions, Capacity) {
  EXPECT_EQ(check("-a -b -c", 2).options, (V{"-a", "-b"}));
  EXPECT_EQ(check("-a -b -c", 0).options, V{});
  EXPECT_EQ(check("-a -b -c", -1).options, V{});
  // The last stored option is checked (and its box shown) before the stop.
  Checked r = check("-a x -c1", 2);
  EXPECT_EQ(r.options, (V{"-a", "-h"}));
  EXPECT_EQ(r.boxes, V{texts::wrongOption});
}

TEST(CheckOptions, PoolOf12800Bytes) {
  // 50 tokens of 255 characters take 50 x 256 = 12,800 bytes: all fit.
  std::string text;
  for (int i = 0; i < 50; ++i) text += "-" + std::string(254, static_cast<char>('a' + i % 26)) + " ";
  Checked r = check(text);
  ASSERT_EQ(r.options.size(), 50u);
  EXPECT_EQ(optionPool().used(), 12800u);
  // One more, however short, does not.
  r = check(text + "-k -l");
  EXPECT_EQ(r.options.size(), 50u);
  // 49 of them leave 256 bytes: "-k" (3) fits and so does a 252-character one (253) after it.
  std::string fortyNine;
  for (int i = 0; i < 49; ++i) fortyNine += "-" + std::string(254, 'q') + " ";
  r = check(fortyNine + "-k -" + std::string(251, 'z') + " -m");
  ASSERT_EQ(r.options.size(), 51u);
  EXPECT_EQ(r.options[49], "-k");
  EXPECT_EQ(r.options[50].size(), 252u);
  EXPECT_EQ(optionPool().used(), 12800u);
}

TEST(CheckOptions, EntriesPointIntoThePoolOneAfterAnother) {
  const char* slots[4];
  ASSERT_EQ(checkOptions("-nl -k", slots, 4), 2);
  EXPECT_EQ(slots[1], slots[0] + 4);
  EXPECT_STREQ(slots[0], "-nl");
  // The next job overwrites the pool from the start.
  const char* again[4];
  ASSERT_EQ(checkOptions("-m", again, 4), 1);
  EXPECT_EQ(again[0], slots[0]);
}

}  // namespace
}  // namespace tavox
