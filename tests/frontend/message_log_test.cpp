// The message log: the 1,000-line cap, the 128-character cut,
// logLine uncounted, the message-box fallback, a list that refuses lines,
// and the formatter's diagnostic stream bound to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/formatter.h"
#include "frontend/message_log.h"
#include "frontend_support.h"

namespace tavox {
namespace {

using V = std::vector<std::string>;

TEST(MessageLog, CapOf1000Lines) {
  test::BoundLog log;
  for (int i = 0; i < 1000; ++i) log.messages.message("line %d", i);
  EXPECT_EQ(log.view.lines.size(), 1000u);
  EXPECT_EQ(log.messages.loggedLines(), 1000);
  for (int i = 1000; i < 1005; ++i) log.messages.message("line %d", i);
  EXPECT_EQ(log.view.lines.size(), 1000u);
  EXPECT_EQ(log.messages.loggedLines(), 1000);
  EXPECT_EQ(log.view.lines.front(), "line 5");
  EXPECT_EQ(log.view.lines.back(), "line 1004");
  EXPECT_EQ(log.view.shown, 1005);  // every new line is shown
}

TEST(MessageLog, Cut) {
  test::BoundLog log;
  // Lengths on both sides of the limit: 127 bytes stay as they are, while exactly 128 already get
  // the dots although no byte is lost.
  const std::string a127(127, 'a'), a128(128, 'b'), a130(130, 'c');
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {a127, a127},
      {a128, a128 + "..."},
      {a130, a130.substr(0, 128) + "..."},
      {std::string(20000, 'd'), std::string(128, 'd') + "..."},  // beyond the 12,800-byte buffer
      // A UTF-8 character is not split: the cut moves back to its first byte.
      {std::string(127, 'e') + "あい", std::string(127, 'e') + "..."},
      {std::string(126, 'e') + "あ", std::string(126, 'e') + "..."},
      {std::string(125, 'e') + "あx", std::string(125, 'e') + "あ..."},  // あ ends at byte 128
  };
  // The text goes in as an argument of "%s", so it is cut after formatting and a percent sign in
  // it would not be read as a format.
  for (const Case& c : cases) log.messages.message("%s", c.text.c_str());
  // Must hold before the loop below uses one index for both vectors.
  ASSERT_EQ(log.view.lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(log.view.lines[i], cases[i].shown) << i;
}

TEST(MessageLog, FormatsWithPrintfRules) {
  test::BoundLog log;
  log.messages.message("%s isn't PostScript file.", "b.txt");
  log.messages.message("HeapAlloc(%d) error.", 42);
  log.messages.message("100%% %c", 'x');
  EXPECT_EQ(log.lines(), (V{"b.txt isn't PostScript file.", "HeapAlloc(42) error.", "100% x"}));
}

TEST(MessageLog, LogLineIsNeitherCutNorCounted) {
  test::BoundLog log;
  const std::string long300(300, 'f');
  // line() takes finished text and bypasses both the cut and the count that message() applies.
  log.messages.line(long300);
  EXPECT_EQ(log.view.lines.back(), long300);
  EXPECT_EQ(log.messages.loggedLines(), 0);
  for (int i = 0; i < 1000; ++i) log.messages.message("m%d", i);
  for (int i = 0; i < 10; ++i) log.messages.line("formatter " + std::to_string(i));
  // 1 long line, 1000 messages and 10 formatter lines make 1011: the cap works on the count of
  // messages, not on the length of the list.
  EXPECT_EQ(log.view.lines.size(), 1011u);  // logLine lines take room beyond the cap
  EXPECT_EQ(log.messages.loggedLines(), 1000);
  // The count is at its limit, so this message removes the front of the list, which is the long
  // line from the start. One out and one in keeps the size at 1011 and leaves "m0" in front.
  log.messages.message("one more");  // deletes the list's oldest line, whichever way it came in
  EXPECT_EQ(log.view.lines.size(), 1011u);
  EXPECT_EQ(log.view.lines.front(), "m0");
  EXPECT_EQ(log.messages.loggedLines(), 1000);
}

TEST(MessageLog, BeforeAListIsBoundMessagesGoToMessageBoxes) {
  test::BoxRecorder boxes;
  // No view is bound, so both kinds of text go to the box recorder. A message is still cut on this
  // path, but it is not counted.
  MessageLog unbound(boxes);
  unbound.message("%s", std::string(130, 'g').c_str());
  unbound.line("malloc error.");
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, std::string(128, 'g') + "...");
  EXPECT_EQ(boxes.boxes[0].title, "Tavox Ver4.06");
  EXPECT_FALSE(boxes.boxes[0].ownedByDialog);
  EXPECT_EQ(boxes.boxes[1].text, "malloc error.");
  EXPECT_EQ(unbound.loggedLines(), 0);
}

TEST(MessageLog, AListThatRefusesLinesLosesItsOldest) {
  // The fourth message is refused, so the oldest line goes and the new one is tried again. Five
  // messages end as l2, l3 and l4.
  test::BoundLog log(3);  // a list that holds three lines
  for (int i = 0; i < 5; ++i) log.messages.message("l%d", i);
  EXPECT_EQ(log.lines(), (V{"l2", "l3", "l4"}));
  // Unlike deletions at the cap, the count goes on rising here: it is 5 although only three lines
  // are left.
  EXPECT_EQ(log.messages.loggedLines(), 5);  // these deletions leave the count
  log.messages.line("x");
  EXPECT_EQ(log.lines(), (V{"l3", "l4", "x"}));
}

TEST(MessageLog, AnEmptyListThatStillRefusesDropsTheLine) {
  // With no room at all there is no older line to delete, so the log has to give up on the text
  // instead of trying again for ever. Nothing is shown either.
  test::BoundLog log(0);
  log.messages.message("lost");
  log.messages.line("lost too");
  EXPECT_TRUE(log.view.lines.empty());
  EXPECT_EQ(log.view.shown, 0);
}

TEST(Caption, BuiltWithVer) {
  EXPECT_EQ(caption(), "Tavox Ver4.06");
  EXPECT_EQ(captionOf("Tavox", "4.06"), "Tavox Ver4.06");
  // 300 letters with " Ver" and "1" would make 305 characters; the caption stops at 255.
  EXPECT_EQ(captionOf(std::string(300, 'n'), "1").size(), 255u);
}

TEST(LogDestination, FormatterMessagesLoseOneLineFeed) {
  test::BoundLog log;
  LogMessageDestination destination(log.messages);
  // The sink formats the text and hands it to the destination, which passes it to the log as a
  // finished line. That is why the 300 letters below arrive uncut and the count stays at 0.
  MessageSink sink(destination);
  sink.diagnostic("malloc error.\n");
  // Only one line feed is taken off, so the second stays inside the logged line.
  sink.diagnostic("two\n\n");
  sink.diagnostic("%s%s%d page\n", "a.txt", "\t\t", 3);
  // Empty text still makes a line of its own.
  sink.diagnostic("%s", "");
  sink.diagnostic("%s\n", std::string(300, 'h').c_str());
  EXPECT_EQ(log.lines(), (V{"malloc error.", "two\n", "a.txt\t\t3 page", "", std::string(300, 'h')}));
  EXPECT_EQ(log.messages.loggedLines(), 0);
}

TEST(LogDestination, UsageBannerLinesKeepTheirTabs) {
  test::BoundLog log;
  LogMessageDestination destination(log.messages);
  printUsage(destination);
  V lines = log.lines();
  // Guards the fixed indexes below.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "tavox for Windows95/NT Version 4.06, Jun-07-2001");
  EXPECT_EQ(lines[4], "tavox [-option(s)] file");
  EXPECT_EQ(lines[6], "\t-bxxx\tprint bitmap (xxx=bitmap file)");
  // The banner has to reach the destination one line at a time, each losing its line feed on the
  // way; several lines in one call would leave a line feed inside.
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tavox
