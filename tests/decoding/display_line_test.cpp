// The display line reader: tabs, wrapping, half-width katakana, two-byte
// characters on both paths, owed blanks, NUL bytes, buffer bounds and the
// reset between sources.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoding/decoding.h"
#include "decoding/line_reader_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using namespace std::string_literals;

using linetest::Decoder;
using linetest::Line;
using linetest::blanks;
using linetest::readAll;
using linetest::readOne;

std::vector<Line> decode(const std::string& input, InputCode code, int width, int tabWidth = 8) {
  Decoder decoder{{}, {code, tabWidth}};
  auto stream = test::streamOf(input);
  return readAll(decoder, *stream, width);
}

constexpr InputCode kSjis = InputCode::ShiftJis;
constexpr InputCode kEuc = InputCode::Euc;

struct LineCase {
  const char* name;
  InputCode code;
  int width;
  int tabWidth;
  std::string input;
  std::vector<Line> lines;
};

TEST(DisplayLine, Cases) {
  const std::vector<LineCase> cases = {
      // Tabs and wrapping.
      {"empty source line", kSjis, 80, 8, "\n", {{"", "", 1}}},
      {"empty source", kSjis, 80, 8, "", {}},
      {"last line without line feed", kSjis, 80, 8, "ab\ncd", {{"ab", "", 1}, {"cd", "", 1}}},
      {"line of exactly the width leaves an empty continuation", kSjis, 5, 8, "abcde\nf\n",
       {{"abcde", "", 0}, {"", "", 1}, {"f", "", 1}}},
      {"long line wraps", kEuc, 4, 8, "abcdefghij\n", {{"abcd", "", 0}, {"efgh", "", 0}, {"ij", "", 1}}},
      {"tab at column 3 gives five blanks", kSjis, 80, 8, "abc\tx\n", {{"abc" + blanks(5) + "x", "", 1}}},
      {"tab at column 7 gives one blank", kSjis, 80, 8, "abcdefg\tx\n", {{"abcdefg x", "", 1}}},
      {"tab at column 0 fills a whole tab stop", kEuc, 80, 4, "\tx\n", {{"    x", "", 1}}},
      {"tab near the width owes blanks to the next line", kSjis, 80, 7, std::string(77, 'a') + "\tb\n",
       {{std::string(77, 'a') + blanks(3), "", 0}, {blanks(4) + "b", "", 1}}},
      {"blanks owed at the end of input are written", kEuc, 6, 8, "ab\t",
       {{"ab" + blanks(4), "", 0}, {blanks(2), "", 1}}},
      {"tab width 1", kSjis, 80, 1, "a\tb\n", {{"a b", "", 1}}},

      // Two-byte characters.
      {"Shift-JIS pair becomes EUC", kSjis, 80, 8, "\x93\xFA\n", {{"\xC6\xFC", "", 1}}},
      {"EUC pair stays", kEuc, 80, 8, "\xC6\xFC\n", {{"\xC6\xFC", "", 1}}},
      {"Shift-JIS pair on the last column completes beyond the width", kSjis, 5, 8, "abcd\x93\xFA\n",
       {{"abcd\xC6\xFC", "", 0}, {" ", "", 1}}},
      {"EUC pair on the last column, line goes on", kEuc, 5, 8, "abcd\xC6\xFC" "ef\n",
       {{"abcd\xC6\xFC", "", 0}, {" ef", "", 1}}},
      {"pair beyond the width at the end of input", kEuc, 5, 8, "abcd\xC6\xFC",
       {{"abcd\xC6\xFC", "", 0}, {" ", "", 1}}},
      // A pair that is no character is the geta mark, 〓.
      {"Shift-JIS lead byte takes the line feed as second byte", kSjis, 80, 8, "\x93\nab\ncd\n",
       {{"\xA2\xAE" "ab", "", 1}, {"cd", "", 1}}},
      {"EUC lead byte takes the line feed as second byte", kEuc, 80, 8, "\xC6\nab\n", {{"\xA2\xAE" "ab", "", 1}}},
      {"lead byte at the end of input", kSjis, 80, 8, "ab\x93", {{"ab\xA2\xAE", "", 1}}},
      {"Shift-JIS invalid second byte", kSjis, 80, 8, "\x93\x30x\n", {{"\xA2\xAE" "x", "", 1}}},
      // High bytes that begin no character are blanks.
      {"Shift-JIS one-byte high bytes", kSjis, 80, 8, "\x80\xFD\xFE\xFF\n", {{"    ", "", 1}}},
      {"Shift-JIS one-byte high byte before a pair", kSjis, 80, 8, "a\xFD\x93\xFA" "b\n", {{"a \xC6\xFC" "b", "", 1}}},
      {"row 12 box drawing", kSjis, 80, 8, "\x86\xA2\n", {{"\xAC\xA4", "", 1}}},

      // Half-width katakana.
      {"Shift-JIS katakana at column 0", kSjis, 80, 8, "\xB1\n", {{" ", "\xB1", 1}}},
      {"Shift-JIS 0xA0 is half-width", kSjis, 80, 8, "\xA0" "a\n", {{" a", "\xA0", 1}}},
      {"EUC 0xA0 begins no character", kEuc, 80, 8, "\xA0" "ab\n", {{" ab", "", 1}}},
      {"half-width buffer ends after the last katakana", kSjis, 80, 8, "\xB1" "a\xB2" "bc\n",
       {{" a bc", "\xB1 \xB2", 1}}},
      {"EUC 0x8E 0xB1", kEuc, 80, 8, "a\x8E\xB1" "b\n", {{"a b", " \xB1", 1}}},
      {"EUC 0x8E 0xDF", kEuc, 80, 8, "\x8E\xDF\n", {{" ", "\xDF", 1}}},
      // A 0x8E before anything else begins no character: a blank.
      {"EUC 0x8E before a non-katakana byte", kEuc, 80, 8, "\x8E\x41" "b\n", {{" Ab", "", 1}}},
      {"EUC 0x8E 0xA0 is no katakana", kEuc, 80, 8, "\x8E\xA0\x41\n", {{"  \x41", "", 1}}},
      {"EUC 0x8E before a line feed", kEuc, 80, 8, "\x8E\nx\n", {{" ", "", 1}, {"x", "", 1}}},
      {"EUC 0x8E at the end of input", kEuc, 80, 8, "ab\x8E", {{"ab ", "", 1}}},
      {"EUC 0x8E on the last column: next byte starts the next line", kEuc, 3, 8, "ab\x8E" "cd\n",
       {{"ab ", "", 0}, {"cd", "", 1}}},
      {"EUC 0x8E before a tab", kEuc, 80, 8, "\x8E\tx\n", {{" " + blanks(7) + "x", "", 1}}},
      {"EUC 0x8E before a JIS pair", kEuc, 80, 8, "\x8E\x1B$B\x70\x21\x1B(B" "a\n", {{" \xF0\xA1" "a", "", 1}}},
      {"EUC 0x8E before an ordinary ESC", kEuc, 80, 8, "\x8E\x1B[m\n", {{"  [m", "", 1}}},
      {"EUC 0x8E before an escape a line end cuts short", kEuc, 80, 8, "\x8E\x1B(\nx\n",
       {{"  (", "", 1}, {"x", "", 1}}},
      {"EUC 0x8E on the last column and a cut-short escape", kEuc, 3, 8, "ab\x8E\x1B(\n",
       {{"ab ", "", 0}, {" (", "", 1}}},
      {"EUC 0x8E before a JIS pair on the last column", kEuc, 3, 8, "a\x8E\x1B$B\x70\x21\x1B(B" "b\n",
       {{"a \xF0\xA1", "", 0}, {" b", "", 1}}},
      {"katakana around a tab", kSjis, 20, 4, "\xB1\t\xB2\n", {{" " + blanks(3) + " ", "\xB1   \xB2", 1}}},

      // Line ends and other bytes.
      {"carriage return before line feed is taken by the stream", kSjis, 80, 8, "ab\r\ncd\n",
       {{"ab", "", 1}, {"cd", "", 1}}},
      {"a carriage return reaching the reader is a blank", kSjis, 80, 8, "ab\r\r\n", {{"ab ", "", 1}}},
      {"control bytes are blanks in their columns", kSjis, 80, 8, "a\bb\x1b\x7f\x01\x1f" "c\n", {{"a b    c", "", 1}}},
      {"an escape before a line end keeps the line end", kSjis, 80, 8, "a\x1b\nb\x1b$\nc\x1b(\r\n",
       {{"a ", "", 1}, {"b $", "", 1}, {"c (", "", 1}}},
      {"an escape that begins no sequence, in EUC", kEuc, 80, 8, "a\x1b[1mb\n", {{"a [1mb", "", 1}}},
      {"form feed is an ordinary byte", kSjis, 80, 8, "a\fb\n", {{"a\fb", "", 1}}},

      // 7-bit JIS on both paths.
      {"JIS on the EUC path", kEuc, 80, 8, "\x1B$B\x46\x7C\x4B\x5C\x1B(B\n", {{"\xC6\xFC\xCB\xDC", "", 1}}},
      {"JIS on the Shift-JIS path", kSjis, 80, 8, "\x1B$B\x46\x7C\x4B\x5C\x1B(B\n", {{"\xC6\xFC\xCB\xDC", "", 1}}},
      {"JIS pair on the last column", kSjis, 3, 8, "ab\x1B$B\x46\x7C\x1B(B" "c\n",
       {{"ab\xC6\xFC", "", 0}, {" c", "", 1}}},
      {"JIS mode ends at the line end", kEuc, 80, 8, "\x1B$B\x46\x7C\nAB\n", {{"\xC6\xFC", "", 1}, {"AB", "", 1}}},

      // A NUL byte never hides the rest of the line.
      {"NUL as a one-byte character", kSjis, 80, 8, "a\0b\n"s, {{"a b", "", 1}}},
      {"NUL on the EUC path", kEuc, 80, 8, "\0\0x\n"s, {{"  x", "", 1}}},
      {"NUL as the second byte of a Shift-JIS pair", kSjis, 80, 8, "\x93\0b\n"s, {{"\xA2\xAE" "b", "", 1}}},
      {"NUL as the second byte of an EUC pair", kEuc, 80, 8, "\xC6\0b\n"s, {{"\xA2\xAE" "b", "", 1}}},
      {"NUL after EUC 0x8E", kEuc, 80, 8, "\x8E\0b\n"s, {{"  b", "", 1}}},
      {"high byte in a JIS pair on the Shift-JIS path", kSjis, 80, 8, "\x1B$B\x21\xE0\x1B(B" "b\n",
       {{"\xA2\xAE" "b", "", 1}}},
      {"pair with lead 0xF0, the user-defined area", kSjis, 80, 8, "\xF0\x9F" "b\n", {{"\xA2\xAE" "b", "", 1}}},

      // CP932's extensions: blanks in the text, the character as an extra;
      // a duplicate of a JIS X 0208 character as its EUC pair.
      {"NEC row 13", kSjis, 80, 8, "a\x87\x40\x87\x54\n", {{"a    ", "", 1, "1:2460/2 3:2160/2 "}}},
      {"NEC-selected and IBM kanji", kSjis, 80, 8, "\xED\x40\xFA\xB1\xFB\xFC\n",
       {{blanks(6), "", 1, "0:7E8A/2 2:FA11/2 4:9AD9/2 "}}},
      {"row 13 duplicate of a JIS X 0208 character", kSjis, 80, 8, "\x87\x90\n", {{"\xA2\xE2", "", 1}}},
      {"IBM duplicate of the not sign", kSjis, 80, 8, "\xFA\x54\n", {{"\xA2\xCC", "", 1}}},
      {"unassigned code of row 13", kSjis, 80, 8, "\x87\x9F\n", {{"\xA2\xAE", "", 1}}},
      {"extension completed beyond the width", kSjis, 3, 8, "ab\x87\x40\n",
       {{"ab  ", "", 0, "2:2460/2 "}, {" ", "", 1}}},
      {"row 13 in 7-bit JIS on the Shift-JIS path", kSjis, 80, 8, "\x1B$B\x2D\x21\x1B(B\n",
       {{"  ", "", 1, "0:2460/2 "}}},
      {"EUC row 13 and row 89", kEuc, 80, 8, "\xAD\xA1\xF9\xA1\n", {{"    ", "", 1, "0:2460/2 2:7E8A/2 "}}},
      {"row 13 in 7-bit JIS on the EUC path", kEuc, 80, 8, "\x1B$B\x2D\x34\x1B(B\n", {{"  ", "", 1, "0:2473/2 "}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.input, c.code, c.width, c.tabWidth), c.lines);
  }
}

// A byte that begins no character is a blank in its column, and a
// character that cannot be printed as itself is the geta mark; each counts
// once as not printable, wherever it stands in the line.
TEST(DisplayLine, NotPrintableBytesAreBlanksAndCharactersGeta) {
  struct Case {
    const char* name;
    InputCode code;
    int width;
    std::string input;
    std::vector<Line> lines;
    int notPrintable;
  };
  const std::string geta = "\xA2\xAE";
  const std::vector<Case> cases = {
      {"Shift-JIS stray bytes at any place", kSjis, 80, "a\xFD" "b\xFE" "c\xFF" "d\n", {{"a b c d", "", 1}}, 3},
      {"Shift-JIS 0x80 first and last", kSjis, 80, "\x80" "a\x80\n", {{" a ", "", 1}}, 2},
      {"Shift-JIS stray byte on the last column", kSjis, 3, "ab\xFD" "cd\n", {{"ab ", "", 0}, {"cd", "", 1}}, 1},
      {"Shift-JIS stray byte after a tab", kSjis, 80, "\t\xFF" "x\n", {{blanks(9) + "x", "", 1}}, 1},
      {"Shift-JIS stray byte before a katakana", kSjis, 80, "\xFD\xB1\n", {{"  ", " \xB1", 1}}, 1},
      {"Shift-JIS user-defined area", kSjis, 80, "\xF0\x40\xF9\xFC\n", {{geta + geta, "", 1}}, 2},
      {"Shift-JIS lead before a line feed", kSjis, 80, "a\x81\nb\n", {{"a" + geta + "b", "", 1}}, 1},
      {"Shift-JIS lead at the end of input", kSjis, 80, "a\x81", {{"a" + geta, "", 1}}, 1},
      {"Shift-JIS lead before a blank", kSjis, 80, "\x81 b\n", {{geta + "b", "", 1}}, 1},
      {"EUC 0x8E before ASCII", kEuc, 80, "a\x8E" "Ab\n", {{"a Ab", "", 1}}, 1},
      {"EUC 0x8E as the last byte of the line", kEuc, 80, "a\x8E\nb\n", {{"a ", "", 1}, {"b", "", 1}}, 1},
      {"EUC high bytes that begin no pair", kEuc, 80, "\x80" "a\x85" "b\xA0" "c\xFF" "d\n", {{" a b c d", "", 1}}, 4},
      {"EUC 0x8E twice", kEuc, 80, "\x8E\x8E\xB1\n", {{"  ", " \xB1", 1}}, 1},
      {"EUC lead before ASCII", kEuc, 80, "\xC6" "a\n", {{geta, "", 1}}, 1},
      {"EUC lead before a line feed", kEuc, 80, "\xC6\nb\n", {{geta + "b", "", 1}}, 1},
      {"EUC JIS X 0212 character", kEuc, 80, "a\x8F\xB0\xA1" "b\n", {{"a" + geta + "b", "", 1}}, 1},
      {"EUC 0x8F before ASCII", kEuc, 80, "\x8F" "ab\n", {{" ab", "", 1}}, 1},
      {"EUC 0x8F before a pair", kEuc, 80, "\x8F\x41\xC6\xFC\n", {{" A\xC6\xFC", "", 1}}, 1},
      {"EUC JIS X 0212 character on the last column", kEuc, 3, "ab\x8F\xB0\xA1" "c\n",
       {{"ab" + geta, "", 0}, {" c", "", 1}}, 1},
      {"JIS pair cut by a line feed ends the line and two-byte mode", kEuc, 80, "\x1B$B\x30\n\x30\x21\n",
       {{geta, "", 1}, {"0!", "", 1}}, 1},
      {"JIS pair cut by an escape", kSjis, 80, "\x1B$B\x30\x21\x30\x1B(B" "a\n", {{"\xB0\xA1" + geta + "a", "", 1}}, 1},
      {"a blank and a tab in JIS two-byte mode", kSjis, 80, "\x1B$B \x30\x21\t\x30\x21\n",
       {{" \xB0\xA1" + blanks(5) + "\xB0\xA1", "", 1}}, 0},
      {"a stray high byte in JIS two-byte mode", kEuc, 80, "\x1B$B\x30\x21\xFF\x30\x21\n",
       {{"\xB0\xA1 \xB0\xA1", "", 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoder decoder{{}, {c.code, 8}};
    auto stream = test::streamOf(c.input);
    EXPECT_EQ(readAll(decoder, *stream, c.width), c.lines);
    EXPECT_EQ(decoder.state.notPrintable, c.notPrintable);
  }
}

// The worked example, with the owed blank visible between the two calls.
TEST(DisplayLine, WorkedExampleCarriesOneBlank) {
  Decoder decoder;
  auto stream = test::streamOf("ab\t\xB1\x93\xFA\x96\x7B\x8C\xEAx\n");
  Line line;
  ASSERT_TRUE(readOne(decoder, *stream, 10, line));
  EXPECT_EQ(line, (Line{"ab" + blanks(6) + " \xC6\xFC", blanks(8) + "\xB1", 0}));
  EXPECT_EQ(decoder.state.sjisPendingBlanks, 1);
  EXPECT_EQ(decoder.state.eucPendingBlanks, 0);
  ASSERT_TRUE(readOne(decoder, *stream, 10, line));
  EXPECT_EQ(line, (Line{" \xCB\xDC\xB8\xEC" "x", "", 1}));
  EXPECT_EQ(decoder.state.sjisPendingBlanks, 0);
  EXPECT_FALSE(readOne(decoder, *stream, 10, line));
}

// The input code picks the path: on the EUC path 0x8E 0xB1 is a half-width
// katakana, on the Shift-JIS path 0x8E is a lead byte and 0xB1 its second byte.
TEST(DisplayLine, PathSelection) {
  EXPECT_EQ(decode("\x8E\xB1" "a\n", kEuc, 80), (std::vector<Line>{{" a", "\xB1", 1}}));
  EXPECT_EQ(decode("\x8E\xB1" "a\n", kSjis, 80), (std::vector<Line>{{"\xBC\xB3" "a", "", 1}}));
}

// Widths outside 1..180 stay inside the buffers and still make progress.
TEST(DisplayLine, WidthIsBoundedByTheBuffers) {
  const std::string longLine = std::string(300, 'a') + "\n";
  const auto wide = decode(longLine, kSjis, 500);
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0], (Line{std::string(180, 'a'), "", 0}));
  EXPECT_EQ(wide[1], (Line{std::string(120, 'a'), "", 1}));

  EXPECT_EQ(decode("ab\n", kEuc, 0), (std::vector<Line>{{"a", "", 0}, {"b", "", 0}, {"", "", 1}}));
  // A two-byte character on the last column of the widest line.
  const auto full = decode(std::string(179, 'a') + "\x93\xFA\n", kSjis, kMaxDisplayWidth);
  ASSERT_EQ(full.size(), 2u);
  EXPECT_EQ(full[0], (Line{std::string(179, 'a') + "\xC6\xFC", "", 0}));
  EXPECT_EQ(full[1], (Line{" ", "", 1}));
  // Half-width katakana up to the last column of the widest line.
  const auto kana = decode(std::string(181, '\xB1'), kSjis, kMaxDisplayWidth);
  ASSERT_EQ(kana.size(), 2u);
  EXPECT_EQ(kana[0], (Line{blanks(180), std::string(180, '\xB1'), 0}));
  EXPECT_EQ(kana[1], (Line{" ", "\xB1", 1}));
  // A tab width of 0 would divide by zero; it counts as 1.
  EXPECT_EQ(decode("a\tb\n", kSjis, 80, 0), (std::vector<Line>{{"a b", "", 1}}));
}

// Bytes of every value at many widths: the reader stays inside its buffers,
// keeps the text free of NUL, puts a blank under every katakana and keeps
// the half-width buffer blank elsewhere.
TEST(DisplayLine, ArbitraryBytesStayInBounds) {
  std::string input;
  std::uint32_t seed = 12345;
  for (int k = 0; k < 60000; ++k) {
    seed = seed * 1103515245u + 12345u;
    std::uint8_t b = static_cast<std::uint8_t>(seed >> 16);
    // Plenty of the bytes that steer the readers.
    switch ((seed >> 8) % 16) {
      case 0: b = 0x1B; break;
      case 1: b = '\n'; break;
      case 2: b = '\t'; break;
      case 3: b = 0x8E; break;
      case 4: b = 0; break;
      default: break;
    }
    if (b == 26) b = 'z';  // would end the input
    input += static_cast<char>(b);
  }
  for (InputCode code : {kSjis, kEuc}) {
    for (int width : {1, 2, 3, 7, 80, 180}) {
      SCOPED_TRACE(testing::Message() << "Shift-JIS " << (code == kSjis) << " width " << width);
      const auto lines = decode(input, code, width, 5);
      ASSERT_FALSE(lines.empty());
      for (const Line& line : lines) {
        ASSERT_LE(line.text.size(), static_cast<std::size_t>(width + 1));
        ASSERT_LE(line.half.size(), line.text.size());
        for (std::size_t k = 0; k < line.half.size(); ++k) {
          if (line.half[k] != ' ') {
            const auto kana = static_cast<std::uint8_t>(line.half[k]);
            ASSERT_TRUE(kana >= 0xA0 && kana <= 0xDF) << "column " << k;
            ASSERT_EQ(line.text[k], ' ') << "column " << k;
          }
        }
      }
    }
  }
}

// A source that ends in JIS two-byte mode without a line end must not turn
// the next source's first line into two-byte characters.
TEST(DisplayLine, ResetBetweenSourcesEndsTwoByteMode) {
  for (InputCode code : {kSjis, kEuc}) {
    SCOPED_TRACE(code == kSjis ? "Shift-JIS" : "EUC");
    Decoder decoder{{}, {code}};
    auto first = test::streamOf("\x1B$B\x46\x7C\x4B");
    // The odd byte 0x4B opens a pair whose second byte is the end of input.
    EXPECT_EQ(readAll(decoder, *first, 80), (std::vector<Line>{{"\xC6\xFC\xA2\xAE", "", 1}}));
    const JisReaderState& reader = code == kSjis ? decoder.state.sjis : decoder.state.euc;
    EXPECT_TRUE(reader.jisMode) << "the first source leaves two-byte mode on";

    resetDecoders(decoder.state);
    auto second = test::streamOf("AB\n");
    EXPECT_EQ(readAll(decoder, *second, 80), (std::vector<Line>{{"AB", "", 1}}));
  }
}

// Blanks owed and a byte read again when a caller stops mid-source do not
// reach the next source after a reset.
TEST(DisplayLine, ResetBetweenSourcesDropsOwedBlanksAndPendingBytes) {
  Decoder decoder{{}, {kEuc}};
  auto first = test::streamOf("ab\tcd\n");
  Line line;
  ASSERT_TRUE(readOne(decoder, *first, 3, line));
  EXPECT_EQ(line, (Line{"ab ", "", 0}));
  EXPECT_GT(decoder.state.eucPendingBlanks, 0);
  resetDecoders(decoder.state);
  auto second = test::streamOf("x\n");
  EXPECT_EQ(readAll(decoder, *second, 3), (std::vector<Line>{{"x", "", 1}}));

  auto third = test::streamOf("ab\x8E" "cd\n");
  ASSERT_TRUE(readOne(decoder, *third, 3, line));
  EXPECT_EQ(line, (Line{"ab ", "", 0}));
  resetDecoders(decoder.state);
  auto fourth = test::streamOf("y\n");
  EXPECT_EQ(readAll(decoder, *fourth, 3), (std::vector<Line>{{"y", "", 1}}));
}

// Each path keeps its own owed blanks.
TEST(DisplayLine, PathsKeepSeparateCounters) {
  Decoder decoder{{}, {kSjis}};
  auto first = test::streamOf("ab\t");
  Line line;
  ASSERT_TRUE(readOne(decoder, *first, 4, line));
  EXPECT_EQ(decoder.state.sjisPendingBlanks, 4);
  decoder.options.code = kEuc;
  auto second = test::streamOf("x\n");
  ASSERT_TRUE(readOne(decoder, *second, 4, line));
  EXPECT_EQ(line, (Line{"x", "", 1}));
  EXPECT_EQ(decoder.state.sjisPendingBlanks, 4);
}

}  // namespace
}  // namespace tavox
