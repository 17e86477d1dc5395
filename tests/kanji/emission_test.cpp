// Writing a page's runs in the Japanese fonts, with and without ruled lines.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "decoding/decoding.h"
#include "kanji/kanji.h"
#include "kanji_test_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::Line;
using test::lineOf;

using test::writePage;

// The two kinds of run get a save/restore group each, two-byte runs first. Byte 2 of the line
// becomes multiplier 7, as five columns of line number come before the text. The two-byte codes
// lose their high bits (C6 FC is written 467c), while half-width codes keep theirs (b1b2). The add
// calls return the bytes they took, 4 and 2.
TEST(KanjiEmission, TwoByteAndHalfWidthRunsOfAPage) {
  test::KanjiPage t;
  Line line0 = lineOf("ab\xC6\xFC\xCB\xDC");
  Line half1 = lineOf("\xB1\xB2");
  ASSERT_EQ(addKanjiRun(t.runs, {0}, line0.data(), 2), 4);
  ASSERT_EQ(addHalfWidthRun(t.runs, {1}, half1.data(), 0), 2);
  writePage(t);
  EXPECT_EQ(t.text(),
            "save\n"
            "4 6 div 4 6 div scale\n"
            "DefPitch\n"
            "/Ryumin-Light-H findfont 10 scalefont setfont\n"
            "5 7 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n"
            "2 0 <467c4b5c> ashow\n"
            "restore\n"
            "save\n"
            "4 6 div 4 6 div scale\n"
            "DefPitch\n"
            "/Ryumin-Light.Hankaku findfont 10 scalefont setfont\n"
            "5 5 mul 1.2 mul uppos linePitch 1 3 add mul sub moveto\n"
            "1 0 <b1b2> ashow\n"
            "restore\n");
}

// Not even the save and scale lines may appear. The second half records one run of each of the
// three kinds, so a reset that forgot one of them would show up here.
TEST(KanjiEmission, APageWithoutRunsWritesNothing) {
  test::KanjiPage t;
  writePage(t);  // chains never used
  EXPECT_EQ(t.text(), "");

  // Blocks left over from an earlier page, emptied by the page reset.
  Line line = lineOf("\xC6\xFC");
  Line half = lineOf("\xB1");
  addKanjiRun(t.runs, {0}, line.data(), 0);
  addHalfWidthRun(t.runs, {0}, half.data(), 0);
  addExtraRun(t.runs, {0}, 3, 0x2460);
  t.runs.resetPage();
  writePage(t);
  EXPECT_EQ(t.text(), "");
}

// Characters beyond JIS X 0208 come last, each at its own place, in the
// Unicode font by their UCS-2 codes.
TEST(KanjiEmission, CharactersBeyondJisEachAtItsPlace) {
  test::KanjiPage t;
  // Columns 2, 4 and 0 come out as 7, 9 and 5 after the line number's five. The three share one
  // font line, and each code is padded to four digits, so 0x00E9 is written 00e9.
  ASSERT_TRUE(addExtraRun(t.runs, {0}, 2, 0x2460));
  ASSERT_TRUE(addExtraRun(t.runs, {0}, 4, 0x00E9));
  ASSERT_TRUE(addExtraRun(t.runs, {3}, 0, 0xFA11));
  writePage(t);
  EXPECT_EQ(t.text(),
            "save\n"
            "4 6 div 4 6 div scale\n"
            "DefPitch\n"
            "/Ryumin-Light-UniJIS-UCS2-H findfont 10 scalefont setfont\n"
            "5 7 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n<2460> show\n"
            "5 9 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n<00e9> show\n"
            "5 5 mul 1.2 mul uppos linePitch 3 3 add mul sub moveto\n<fa11> show\n"
            "restore\n");
}

TEST(KanjiEmission, ExtrasWithoutStorageAreNotRecorded) {
  test::KanjiPage t;
  // With a budget of zero not even the first block can be had. The caller learns of it from the
  // false result, and the page stays writable.
  t.runs.blockBudget = 0;
  EXPECT_FALSE(addExtraRun(t.runs, {0}, 0, 0x2460));
  writePage(t);
  EXPECT_EQ(t.text(), "");
}

TEST(KanjiEmission, OnlyHalfWidthRuns) {
  test::KanjiPage t;
  Line half = lineOf("\xDF");
  addHalfWidthRun(t.runs, {4}, half.data(), 0);
  writePage(t);
  // The half-width font is spelled "Ryumin-Light.Hankaku", with a dot, so this search matches only
  // the two-byte font and shows that its group was left out altogether.
  EXPECT_EQ(t.text().find("Ryumin-Light-H"), std::string::npos);
  EXPECT_NE(t.text().find("1 0 <df> ashow\n"), std::string::npos);
}

TEST(KanjiEmission, PositionWithoutLineNumbersAndOtherScale) {
  test::KanjiPage t;
  // The placement is read when the page is written, so it may be set at any time before writePage.
  // Without line numbers, byte 2 stays multiplier 2, and the divisor 8 replaces 6 in both scale
  // factors.
  t.placement.lineNumberWidth = 0;
  t.placement.scaleDivisor = 8;
  Line line = lineOf("ab\xA4\xA2");
  addKanjiRun(t.runs, {7}, line.data(), 2);
  writePage(t);
  EXPECT_EQ(t.text(),
            "save\n"
            "4 8 div 4 8 div scale\n"
            "DefPitch\n"
            "/Ryumin-Light-H findfont 10 scalefont setfont\n"
            "5 2 mul 1.2 mul uppos linePitch 7 3 add mul sub moveto\n"
            "2 0 <2422> ashow\n"
            "restore\n");
}

std::string repeated(int n, const std::string& text) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

// The run's place and hexadecimal string for numbers of any size and texts
// of any length; the string ends at a NUL that a pair made 7-bit holds.
TEST(KanjiEmission, PlaceAndStringOfAnySize) {
  struct Case {
    const char* name;
    int line;
    // Added to the run's column. As every run here starts at byte 0, the multiplier is shift + 5:
    // -5 gives 0, 95 gives 100 and 123456 gives 123461.
    int shift;
    std::string text;
    std::string written;  // the run's two lines
  };
  // The long texts are 16 and 34 bytes. A byte 80 loses its high bit and becomes NUL, at offset 2
  // in one case and at offset 19 in the other. The latter falls inside a pair, so its string ends
  // with the lone half "46".
  const Case cases[] = {
      {"the smallest place", 0, -5, "\xC6\xFC", "5 0 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n2 0 <467c> ashow\n"},
      {"two and three digits", 99, 95, "\xC6\xFC",
       "5 100 mul 1.2 mul uppos linePitch 99 3 add mul sub moveto\n2 0 <467c> ashow\n"},
      {"the largest small numbers", 999, 994, "\xC6\xFC",
       "5 999 mul 1.2 mul uppos linePitch 999 3 add mul sub moveto\n2 0 <467c> ashow\n"},
      {"four digits and more", 1000, 123456, "\xC6\xFC",
       "5 123461 mul 1.2 mul uppos linePitch 1000 3 add mul sub moveto\n2 0 <467c> ashow\n"},
      {"sixteen bytes", 1, 0, repeated(8, "\xB0\xA1"),
       "5 5 mul 1.2 mul uppos linePitch 1 3 add mul sub moveto\n2 0 <" + repeated(8, "3021") + "> ashow\n"},
      {"seventeen pairs", 1, 0, repeated(17, "\xFE\xDF"),
       "5 5 mul 1.2 mul uppos linePitch 1 3 add mul sub moveto\n2 0 <" + repeated(17, "7e5f") + "> ashow\n"},
      {"a NUL in the first block", 1, 0, "\xC6\xFC\x80\xDC\xC6\xFC",
       "5 5 mul 1.2 mul uppos linePitch 1 3 add mul sub moveto\n2 0 <467c> ashow\n"},
      {"a NUL in the second block", 1, 0, repeated(9, "\xC6\xFC") + "\xC6\x80",
       "5 5 mul 1.2 mul uppos linePitch 1 3 add mul sub moveto\n2 0 <" + repeated(9, "467c") + "46> ashow\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::KanjiPage t;
    Line line = lineOf(c.text);
    // The count covers the whole text, also where a NUL later cuts the written string short.
    ASSERT_EQ(addKanjiRun(t.runs, {c.line, c.shift}, line.data(), 0), static_cast<int>(c.text.size()));
    writePage(t);
    EXPECT_EQ(t.text(),
              "save\n4 6 div 4 6 div scale\nDefPitch\n/Ryumin-Light-H findfont 10 scalefont setfont\n" + c.written +
                  "restore\n");
  }
}

TEST(KanjiEmission, RunsOfTheSecondBlockFollowTheFirst) {
  test::KanjiPage t;
  for (int i = 0; i < 201; ++i) {
    Line line = lineOf("\xC6\xFC");
    ASSERT_EQ(addKanjiRun(t.runs, {i}, line.data(), 0), 2);
  }
  writePage(t);
  const std::string& doc = t.text();
  // Four lines open the group (save, scale, DefPitch, font), each run adds a position and a
  // string, and restore closes it: 407 lines.
  EXPECT_EQ(test::countLines(doc), 4 + 2 * 201 + 1);
  std::size_t previous = 0;
  for (int i = 0; i < 201; ++i) {
    // Starting from the previous hit checks the order as well as the presence. The fixed words on
    // both sides of the number keep row 1 from matching row 10.
    std::size_t at = doc.find("linePitch " + std::to_string(i) + " 3 add", previous);
    ASSERT_NE(at, std::string::npos) << "run " << i;
    previous = at;
  }
}

TEST(KanjiEmission, RuledLinesComeBeforeTheCharacters) {
  test::KanjiPage t;
  // Without this flag the same text gives no strokes, as WithoutConnectKeisenNoStrokesAndNoRewrite
  // shows.
  t.placement.joinRuledLines = true;
  Line line = lineOf("\xA8\xA3\xA8\xA1\xA8\xA1\xA8\xA4");  // ┌──┐
  ASSERT_EQ(addKanjiRun(t.runs, {0}, line.data(), 0), 8);
  writePage(t);
  // The stroke joins four characters over three steps: 12 * 3 - 10 = 26. The two middle characters
  // change from 2821 to 2121, the JIS space, so that they are not drawn on top of the stroke; the
  // corners keep their glyphs.
  EXPECT_EQ(t.text(),
            "save\n"
            "4 6 div 4 6 div scale\n"
            "DefPitch\n"
            "newpath .5 setlinewidth\n"
            "5 5 mul 1.2 mul 10 add uppos linePitch 0 3 add mul sub 3.7 add moveto\n"
            "26 0 rlineto stroke\n"
            "/Ryumin-Light-H findfont 10 scalefont setfont\n"
            "5 5 mul 1.2 mul uppos linePitch 0 3 add mul sub moveto\n"
            "2 0 <2823212121212824> ashow\n"
            "restore\n");
}

TEST(KanjiEmission, ABreakInASequenceMakesTwoStrokes) {
  // ── x ── on one line: two runs, each with its own width line and stroke,
  // the gap between them not bridged; all strokes precede the font line.
  test::KanjiPage t;
  t.placement.joinRuledLines = true;
  Line line = lineOf("\xA8\xA1\xA8\xA1x\xA8\xA1\xA8\xA1");
  // The run ends at the ASCII x, so 4 of the 9 bytes are taken. The next call starts behind it at
  // byte 5, which gives multiplier 10. In each run both characters are ends of the stroke, so
  // neither is replaced.
  ASSERT_EQ(addKanjiRun(t.runs, {2}, line.data(), 0), 4);
  ASSERT_EQ(addKanjiRun(t.runs, {2}, line.data(), 5), 4);
  writePage(t);
  EXPECT_EQ(t.text(),
            "save\n"
            "4 6 div 4 6 div scale\n"
            "DefPitch\n"
            "newpath .5 setlinewidth\n"
            "5 5 mul 1.2 mul 10 add uppos linePitch 2 3 add mul sub 3.7 add moveto\n"
            "2 0 rlineto stroke\n"
            "newpath .5 setlinewidth\n"
            "5 10 mul 1.2 mul 10 add uppos linePitch 2 3 add mul sub 3.7 add moveto\n"
            "2 0 rlineto stroke\n"
            "/Ryumin-Light-H findfont 10 scalefont setfont\n"
            "5 5 mul 1.2 mul uppos linePitch 2 3 add mul sub moveto\n"
            "2 0 <28212821> ashow\n"
            "5 10 mul 1.2 mul uppos linePitch 2 3 add mul sub moveto\n"
            "2 0 <28212821> ashow\n"
            "restore\n");
}

TEST(KanjiEmission, WithoutConnectKeisenNoStrokesAndNoRewrite) {
  test::KanjiPage t;
  Line line = lineOf("\xA8\xA3\xA8\xA1\xA8\xA1\xA8\xA4");
  addKanjiRun(t.runs, {0}, line.data(), 0);
  writePage(t);
  EXPECT_EQ(t.text().find("rlineto"), std::string::npos);
  // The middle pairs are still 2821 here: glyphs may be blanked only when a stroke takes their
  // place.
  EXPECT_NE(t.text().find("2 0 <2823282128212824> ashow\n"), std::string::npos);
}

}  // namespace
}  // namespace tavox
