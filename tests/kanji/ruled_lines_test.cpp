// Joining box-drawing characters into horizontal strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "kanji/kanji.h"
#include "kanji_test_support.h"

namespace tavox {
namespace {

// Writes the ruled lines of a run of the given JIS text, stored as the text
// pool stores it; returns what it wrote and leaves the (possibly rewritten)
// text in `text`.
std::string draw(test::KanjiPage& t, std::string& text, int column, int line) {
  // A writable copy, because ruledSegments rewrites glyphs in the run's own bytes. The added NULs
  // are the terminator and the slack that the stored text has behind it.
  std::string buffer = text + std::string(1 + kTextBlockSlack, '\0');
  KanjiRun run;
  run.column = column;
  run.row = line;
  run.bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
  // Without a NUL, find returns npos, the largest size, and min picks the text's own length.
  run.length = static_cast<int>(std::min(text.find('\0'), text.size()));  // bytes before the first NUL
  RuledSegment segments[kMaxRunSegments];
  const int count = ruledSegments(run, segments);
  // Called for a count of zero too; an empty span must write nothing, not even a width line.
  writeRuledLines(t.doc, t.placement, {segments, static_cast<std::size_t>(count)});
  text = buffer.substr(0, text.size());
  // Everything the page holds so far, not just this run's strokes, so each draw needs a fresh
  // page.
  return t.text();
}

TEST(RuledLines, BoxTopWithTwoMiddleLines) {
  test::KanjiPage t;
  std::string text = "\x28\x23\x28\x21\x28\x21\x28\x24";  // ┌──┐
  EXPECT_EQ(draw(t, text, 0, 0),
            "newpath .5 setlinewidth\n"
            "5 5 mul 1.2 mul 10 add uppos linePitch 0 3 add mul sub 3.7 add moveto\n"
            "26 0 rlineto stroke\n");
  EXPECT_EQ(text, "\x28\x23\x21\x21\x21\x21\x28\x24");
}

// The thick stroke starts at column 4 + 5 = 9 and runs two steps, up to the first thin character:
// 12 * 2 - 10 = 14. The thin one starts there, at 13, and runs one step, 2 units. Only the second
// character lies inside a stroke and is blanked; the one where the width changes stays.
TEST(RuledLines, ThickToThinSplitsTheStroke) {
  test::KanjiPage t;
  std::string text = "\x28\x2C\x28\x2C\x28\x21\x28\x21";  // ━━──
  EXPECT_EQ(draw(t, text, 4, 2),
            "newpath 1.1 setlinewidth\n"
            "5 9 mul 1.2 mul 10 add uppos linePitch 2 3 add mul sub 3.7 add moveto\n"
            "14 0 rlineto stroke\n"
            "newpath .5 setlinewidth\n"
            "5 13 mul 1.2 mul 10 add uppos linePitch 2 3 add mul sub 3.7 add moveto\n"
            "2 0 rlineto stroke\n");
  EXPECT_EQ(text, "\x28\x2C\x21\x21\x28\x21\x28\x21");
}

// The length counts steps between characters, not characters. A step is two columns of 5 * 1.2, so
// 12 units; the stroke begins 10 units into its first character and ends at the left edge of its
// last. The column already includes the line number's five.
std::string stroke(int lineNumberColumn, int length) {
  return "5 " + std::to_string(lineNumberColumn) +
         " mul 1.2 mul 10 add uppos linePitch 0 3 add mul sub 3.7 add moveto\n" +
         std::to_string(12 * length - 10) + " 0 rlineto stroke\n";
}

const std::string kThin = "newpath .5 setlinewidth\n";
const std::string kThick = "newpath 1.1 setlinewidth\n";

TEST(RuledLines, Sequences) {
  struct Case {
    const char* name;
    std::string text;
    std::string output;
    std::string textAfter;
  };
  // Character n of a text stands at column 5 + 2n. Within a run the width line is repeated only
  // when the width changes, so the two boxes share one. Crossings inside a stroke are swapped for
  // glyphs without the part the stroke draws, as in 282B becoming 2822, a plain vertical line.
  const Case cases[] = {
      {"one character", "\x28\x21", "", "\x28\x21"},
      {"nothing connects", "\x28\x22\x28\x2D\x24\x22", "", "\x28\x22\x28\x2D\x24\x22"},
      {"two lines: the last character is never replaced", "\x28\x21\x28\x21",
       kThin + stroke(5, 1), "\x28\x21\x28\x21"},
      {"a vertical line breaks the sequence", "\x28\x21\x28\x22\x28\x21", "",
       "\x28\x21\x28\x22\x28\x21"},
      {"into an arrow", "\x28\x21\x28\x21\x22\x2A", kThin + stroke(5, 2),
       "\x28\x21\x21\x21\x22\x2A"},
      {"out of an arrow", "\x22\x2B\x28\x21\x28\x21", kThin + stroke(5, 2),
       "\x22\x2B\x21\x21\x28\x21"},
      {"thin to thick shares the changing character", "\x28\x21\x28\x21\x28\x2C\x28\x2C",
       kThin + stroke(5, 2) + kThick + stroke(9, 1), "\x28\x21\x21\x21\x28\x2C\x28\x2C"},
      {"crossings become lighter glyphs", "\x28\x21\x28\x28\x28\x2B\x28\x2A\x28\x21",
       kThin + stroke(5, 4), "\x28\x21\x28\x23\x28\x22\x28\x26\x28\x21"},
      {"thick crossings", "\x28\x2E\x28\x33\x28\x36\x28\x35\x28\x38\x28\x3A\x28\x3B\x28\x2F",
       kThick + stroke(5, 7),
       "\x28\x2E\x28\x3D\x28\x2D\x28\x3F\x28\x28\x28\x2A\x28\x22\x28\x2F"},
      {"thin crossings that stay", "\x28\x21\x28\x3D\x28\x3F\x28\x40\x28\x21",
       kThin + stroke(5, 4), "\x28\x21\x28\x3D\x28\x3F\x28\x2D\x28\x21"},
      {"two boxes side by side", "\x28\x23\x28\x24\x28\x23\x28\x24",
       kThin + stroke(5, 1) + stroke(9, 1), "\x28\x23\x28\x24\x28\x23\x28\x24"},
      {"not box characters", "\x24\x22\x24\x24", "", "\x24\x22\x24\x24"},
      {"a character between two arms joins nothing", "\x28\x23\x24\x22\x28\x24", "",
       "\x28\x23\x24\x22\x28\x24"},
      {"a stroke after other characters", "\x24\x22\x28\x21\x28\x21", kThin + stroke(7, 1),
       "\x24\x22\x28\x21\x28\x21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::KanjiPage t;
    // Copied because draw replaces the text with its rewritten form.
    std::string text = c.text;
    EXPECT_EQ(draw(t, text, 0, 0), c.output);
    EXPECT_EQ(text, c.textAfter);
  }
}

TEST(RuledLines, ThinWidthFollowsKeisenAdjust) {
  // The width is a point followed by the digits of 5 + adjust, so -4 gives .1 and 5 gives .10. For
  // INT_MAX the sum is 2147483652, beyond a 32-bit int, so it has to be formed in a wider type.
  const std::pair<int, std::string> cases[] = {
      {-4, "newpath .1 setlinewidth\n"},
      {0, "newpath .5 setlinewidth\n"},
      {4, "newpath .9 setlinewidth\n"},
      {5, "newpath .10 setlinewidth\n"},
      {6, "newpath .11 setlinewidth\n"},
      {INT_MAX, "newpath .2147483652 setlinewidth\n"},
  };
  for (const auto& [adjust, widthLine] : cases) {
    test::KanjiPage t;
    t.placement.ruleAdjustment = adjust;
    std::string text = "\x28\x21\x28\x21";
    EXPECT_EQ(draw(t, text, 0, 0), widthLine + stroke(5, 1)) << adjust;
    // The thick width does not move.
    test::KanjiPage thick;
    // A page of its own, as the thin stroke would otherwise still be in the result.
    thick.placement.ruleAdjustment = adjust;
    text = "\x28\x2C\x28\x2C";
    EXPECT_EQ(draw(thick, text, 0, 0), kThick + stroke(5, 1)) << adjust;
  }
}

// A run is passed over only when none of its characters can join; box
// characters are found wherever they stand in a long run.
TEST(RuledLines, BoxCharactersAnywhereInALongRun) {
  // Counts in characters of two bytes: 6, 7 and 8 put the box characters at offsets 12, 14 and 16,
  // around a 16-byte boundary. With 7 before them the stroke starts at 5 + 14 = 19.
  for (int before : {0, 6, 7, 8, 15, 40}) {
    SCOPED_TRACE(before);
    test::KanjiPage t;
    std::string text;
    for (int i = 0; i < before; ++i) text += "\x30\x21";  // 亜
    text += "\x28\x21\x28\x21";                           // ──
    EXPECT_EQ(draw(t, text, 0, 0), kThin + stroke(5 + 2 * before, 1));
  }
  test::KanjiPage none;
  std::string text;
  // A search that looked at single bytes would find 28 forty times; only the first byte of a pair
  // names the row.
  for (int i = 0; i < 40; ++i) text += "\x30\x28";  // row 8's byte only as second bytes
  EXPECT_EQ(draw(none, text, 0, 0), "");
}

TEST(RuledLines, SegmentPosition) {
  test::KanjiPage t;
  t.placement.lineNumberWidth = 0;
  // Called directly, this writes the position and the stroke but no width line, which is left to
  // writeRuledLines. Length 5 gives 12 * 5 - 10 = 50.
  writeRuledSegment(t.doc, t.placement, 3, 69, 5);
  EXPECT_EQ(t.text(),
            "5 3 mul 1.2 mul 10 add uppos linePitch 69 3 add mul sub 3.7 add moveto\n"
            "50 0 rlineto stroke\n");
}

TEST(RuledLines, FlagsAndMiddleGlyphs) {
  EXPECT_EQ(keisenFlags(0x28, 0x21), kConnectsLeft | kConnectsRight);
  EXPECT_EQ(keisenFlags(0x28, 0x2C), kConnectsLeft | kConnectsRight | kThickArm);
  EXPECT_EQ(keisenFlags(0x28, 0x40), kConnectsLeft | kConnectsRight);
  // 20 and 41 are the neighbours just outside the range 21 to 40 and must join nothing. The arrows
  // below connect on one side only, so they can end a stroke but not continue it.
  EXPECT_EQ(keisenFlags(0x28, 0x41), 0);
  EXPECT_EQ(keisenFlags(0x28, 0x20), 0);
  EXPECT_EQ(keisenFlags(0x22, 0x2A), kConnectsLeft);
  EXPECT_EQ(keisenFlags(0x22, 0x2B), kConnectsRight);
  EXPECT_EQ(keisenFlags(0x21, 0x21), 0);
  std::uint8_t arrow[2] = {0x22, 0x2A};
  // Works in place on the pair's second byte. Glyphs that have no lighter form, such as this arrow
  // and the corner below, must come back unchanged.
  middleGlyph(arrow);
  EXPECT_EQ(arrow[1], 0x2A);
  std::uint8_t corner[2] = {0x28, 0x23};
  middleGlyph(corner);
  EXPECT_EQ(corner[1], 0x23);
}

}  // namespace
}  // namespace tavox
