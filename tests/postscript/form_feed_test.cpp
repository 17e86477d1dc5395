// The dashed separator drawn for a form feed that does not end the page.
#include <gtest/gtest.h>

#include <string>

#include "postscript/postscript.h"
#include "support/test_support.h"

namespace tavox {
namespace {

TEST(FormFeedSeparator, AtTheEndOfALine) {
  test::TestRun t;
  writeFormFeedSeparator(t.run, 7, 0, 0);
  EXPECT_EQ(t.doc(),
            "\ngsave [9 3] 0 setdash .4 setlinewidth\n"
            "currentpoint 1 sub /curY exch def /curX exch def\n"
            "newpath curX curY moveto\n"
            "frameWidth curY lineto\n"
            "stroke grestore");
}

TEST(FormFeedSeparator, StepsUpWhenTextFollows) {
  test::TestRun t;
  writeFormFeedSeparator(t.run, 10, 1, 0);
  EXPECT_EQ(t.doc(),
            "\ngsave [9 3] 0 setdash .4 setlinewidth\n"
            "currentpoint 1 sub /curY exch def /curX exch def\n"
            "newpath curX curY moveto\n"
            "5 15 mul 1.2 mul curY lineto\n"
            "curY linePitch add /curY exch def\n"
            "5 16 mul 1.2 mul curY lineto\n"
            "frameWidth curY lineto\n"
            "stroke grestore");
}

TEST(FormFeedSeparator, WithoutLineNumbersAndWiderDashes) {
  test::TestRun t;
  t.run.settings.lineNumberWidth = 0;
  t.run.settings.dashWidth = 9;
  writeFormFeedSeparator(t.run, 0, 1, 0);
  EXPECT_EQ(t.doc(),
            "\ngsave [9 3] 0 setdash .9 setlinewidth\n"
            "currentpoint 1 sub /curY exch def /curX exch def\n"
            "newpath curX curY moveto\n"
            "5 0 mul 1.2 mul curY lineto\n"
            "curY linePitch add /curY exch def\n"
            "5 1 mul 1.2 mul curY lineto\n"
            "frameWidth curY lineto\n"
            "stroke grestore");
}

TEST(FormFeedSeparator, RightEndForEveryLayoutAndHalf) {
  struct Case {
    const char* format;
    int layout;
    int landscape;
    int landscapeMode;
    int totalPages;
    int pageIndex;
    const char* end;
  };
  const Case cases[] = {
      {"80x70", 0, 0, 0, 0, 0, "frameWidth"},
      {"80x70", 0, 0, 0, 0, 1, "frameWidth"},
      {"100x90", 1, 0, 0, 0, 0, "frameWidth"},
      {"120x100", 2, 0, 0, 0, 1, "frameWidth"},
      {"portrait two-up, left", 3, 0, 0, 0, 0, "528"},
      {"portrait two-up, right", 3, 0, 0, 0, 1, "frameWidth"},
      {"portrait two-up, left", 3, 0, 0, 5, 2, "528"},
      {"portrait two-up, right", 3, 0, 0, 0, 3, "frameWidth"},
      {"landscape two-up, left", 0, 1, 0, 0, 0, "504"},
      {"landscape two-up, right", 0, 1, 0, 0, 1, "frameWidth"},
      {"landscape two-up, left", 0, 1, 0, 1, 2, "504"},
      {"landscape wide", 4, 1, 1, 0, 0, "frameWidth"},
      {"landscape wide", 4, 1, 1, 0, 1, "frameWidth"},
      {"left/right, right half first", 0, 1, 2, 1, 0, "frameWidth"},
      {"left/right, then a left half", 0, 1, 2, 1, 1, "504"},
      {"left/right from a left half", 0, 1, 2, 0, 0, "504"},
      {"left/right, right half", 0, 1, 2, 0, 1, "frameWidth"},
      {"left/right, later pages", 0, 1, 2, 7, 3, "504"},
  };
  for (const Case& c : cases) {
    for (int moreFollows = 0; moreFollows <= 1; ++moreFollows) {
      SCOPED_TRACE(std::string(c.format) + " page " + std::to_string(c.pageIndex) +
                   (moreFollows ? ", text follows" : ""));
      test::TestRun t;
      FormatterSettings& s = t.run.settings;
      s.layout = c.layout;
      s.landscape = c.landscape;
      s.landscapeMode = c.landscapeMode;
      s.totalPages = c.totalPages;
      writeFormFeedSeparator(t.run, 3, moreFollows, c.pageIndex);
      const std::string tail = std::string(c.end) + " curY lineto\nstroke grestore";
      const std::string& doc = t.doc();
      ASSERT_GE(doc.size(), tail.size());
      EXPECT_EQ(doc.substr(doc.size() - tail.size()), tail);
      EXPECT_EQ(doc.find("curY linePitch add") != std::string::npos, moreFollows == 1);
    }
  }
}

TEST(FormFeedSeparator, TwoFormFeedsInALine) {
  // Each is written when it is met; the second starts on a line of its own.
  test::TestRun t;
  writeFormFeedSeparator(t.run, 1, 1, 0);
  writeFormFeedSeparator(t.run, 4, 0, 0);
  const std::string head =
      "\ngsave [9 3] 0 setdash .4 setlinewidth\n"
      "currentpoint 1 sub /curY exch def /curX exch def\n"
      "newpath curX curY moveto\n";
  EXPECT_EQ(t.doc(), head +
                         "5 6 mul 1.2 mul curY lineto\n"
                         "curY linePitch add /curY exch def\n"
                         "5 7 mul 1.2 mul curY lineto\n"
                         "frameWidth curY lineto\n"
                         "stroke grestore" +
                         head +
                         "frameWidth curY lineto\n"
                         "stroke grestore");
}

}  // namespace
}  // namespace tavox
