// The dashed separator drawn for a form feed that does not end the page.
#include <gtest/gtest.h>

#include <string>

#include "postscript/postscript.h"
#include "postscript_test_support.h"

namespace tavox {
namespace {

// Compares the PostScript of the dashed line with its expected text: where it starts, the step it
// makes when text follows, and where it ends on the right. The number passed is the column of the
// form feed, and the pair in braces decides between the left and right half of a sheet. Drawing
// stands between gsave and grestore, so the dashes, the line width and the current point are
// afterwards as they were.
TEST(FormFeedSeparator, AtTheEndOfALine) {
  test::TestPage t;
  writeFormFeedSeparator(t.doc, t.style, {}, 7, false);
  EXPECT_EQ(t.text(),
            "\ngsave [9 3] 0 setdash .4 setlinewidth\n"
            "currentpoint 1 sub /curY exch def /curX exch def\n"
            "newpath curX curY moveto\n"
            "frameWidth curY lineto\n"
            "stroke grestore");
}

TEST(FormFeedSeparator, StepsUpWhenTextFollows) {
  test::TestPage t;
  // Column 10 plus 5 for the line number is 15, and a column is 5 times 1.2 units wide: the line
  // runs level to 90, then slants up one line pitch until 96, and goes on above the text that
  // follows. Raising curY in mid-path leaves the points already set where they are.
  writeFormFeedSeparator(t.doc, t.style, {}, 10, true);
  EXPECT_EQ(t.text(),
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
  test::TestPage t;
  t.style.lineNumberWidth = 0;
  // The width is in tenths, so 9 gives .9; the dash pattern stays [9 3].
  t.style.dashWidth = 9;
  writeFormFeedSeparator(t.doc, t.style, {}, 0, true);
  EXPECT_EQ(t.text(),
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
  using F = PageFormat;
  struct Case {
    const char* name;
    PageFormat format;
    int before;
    int pageIndex;
    const char* end;
  };
  // The two-up layouts go by the page index alone: 5 before and index 2 is still a left half.
  // Left/right adds both numbers, and an odd sum is a right half: 1 + 0 is right, 7 + 3 is left.
  // The other layouts run to frameWidth on any page.
  const Case cases[] = {
      {"80x70", F::Portrait80, 0, 0, "frameWidth"},
      {"80x70", F::Portrait80, 0, 1, "frameWidth"},
      {"100x90", F::Portrait100, 0, 0, "frameWidth"},
      {"120x100", F::Portrait120, 0, 1, "frameWidth"},
      {"portrait two-up, left", F::PortraitTwoUp, 0, 0, "528"},
      {"portrait two-up, right", F::PortraitTwoUp, 0, 1, "frameWidth"},
      {"portrait two-up, left", F::PortraitTwoUp, 5, 2, "528"},
      {"portrait two-up, right", F::PortraitTwoUp, 0, 3, "frameWidth"},
      {"landscape two-up, left", F::LandscapeTwoUp, 0, 0, "504"},
      {"landscape two-up, right", F::LandscapeTwoUp, 0, 1, "frameWidth"},
      {"landscape two-up, left", F::LandscapeTwoUp, 1, 2, "504"},
      {"landscape wide", F::Wide, 0, 0, "frameWidth"},
      {"landscape wide", F::Wide, 0, 1, "frameWidth"},
      {"left/right, right half first", F::LeftRight, 1, 0, "frameWidth"},
      {"left/right, then a left half", F::LeftRight, 1, 1, "504"},
      {"left/right from a left half", F::LeftRight, 0, 0, "504"},
      {"left/right, right half", F::LeftRight, 0, 1, "frameWidth"},
      {"left/right, later pages", F::LeftRight, 7, 3, "504"},
  };
  for (const Case& c : cases) {
    for (bool textFollows : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + " page " + std::to_string(c.pageIndex) +
                   (textFollows ? ", text follows" : ""));
      test::TestPage t;
      t.style.format = c.format;
      writeFormFeedSeparator(t.doc, t.style, {c.before, c.pageIndex}, 3, textFollows);
      const std::string tail = std::string(c.end) + " curY lineto\nstroke grestore";
      const std::string& doc = t.text();
      // Without this check a shorter document would make the subtraction below wrap round, and
      // substr would throw.
      ASSERT_GE(doc.size(), tail.size());
      EXPECT_EQ(doc.substr(doc.size() - tail.size()), tail);
      // The step up must be there exactly when text follows, whichever right end is drawn.
      EXPECT_EQ(doc.find("curY linePitch add") != std::string::npos, textFollows);
    }
  }
}

TEST(FormFeedSeparator, TwoFormFeedsInALine) {
  // Each is written when it is met; the second starts on a line of its own.
  test::TestPage t;
  writeFormFeedSeparator(t.doc, t.style, {}, 1, true);
  writeFormFeedSeparator(t.doc, t.style, {}, 4, false);
  const std::string head =
      "\ngsave [9 3] 0 setdash .4 setlinewidth\n"
      "currentpoint 1 sub /curY exch def /curX exch def\n"
      "newpath curX curY moveto\n";
  // The second head takes curX and curY anew from the current point, so the raised curY of the
  // first separator does not carry over.
  EXPECT_EQ(t.text(), head +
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
