// The display line reader on UTF-8 input: every class of character and of
// malformed sequence, the byte order mark, and the tabs, wrapping, owed
// blanks and completion flag the other paths have.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "decoding/decoding.h"
#include "decoding/line_reader_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using namespace std::string_literals;
using linetest::blanks;
using linetest::Decoder;
using linetest::Line;
using linetest::readAll;
using linetest::readOne;

std::vector<Line> decode(const std::string& input, int width = 80, int tabWidth = 8) {
  Decoder decoder{{}, {InputCode::Utf8, tabWidth}};
  auto stream = test::streamOf(input);
  return readAll(decoder, *stream, width);
}

const std::string kGeta = "\xA2\xAE";  // 〓 as an EUC pair

// Extras as linetest::extrasText writes them, each `by` columns further on.
std::string shiftedExtras(const std::string& extras, int by) {
  std::string out;
  int column = 0;
  unsigned code = 0;
  int columns = 0;
  int used = 0;
  for (const char* p = extras.c_str(); std::sscanf(p, "%d:%X/%d %n", &column, &code, &columns, &used) == 3; p += used) {
    char piece[32];
    std::snprintf(piece, sizeof piece, "%d:%04X/%d ", column + by, code, columns);
    out += piece;
  }
  return out;
}

struct CharCase {
  const char* name;
  std::string input;  // one line, without its line feed
  Line line;          // the display line it gives (complete 1)
};

// One line per case, read at width 80: once at the start of the source,
// which the reader takes byte by byte, and once after eight letters, when the
// rest stands in the stream's buffer and whole sequences are taken from it.
TEST(Utf8Line, Characters) {
  const std::vector<CharCase> cases = {
      // ASCII, control bytes included, as it is.
      {"ASCII", "int x = 1;", {"int x = 1;", "", 1}},
      {"escape sequences are text, the ESC a blank", "\x1B$B\x46\x7C\x1B(B", {" $B\x46\x7C (B", "", 1}},
      {"form feed is an ordinary byte, DEL a blank", "a\fb\x7F", {"a\fb ", "", 1}},
      {"control bytes are blanks", "a\b\x01\x1f" "b", {"a   b", "", 1}},
      {"NUL becomes a blank", "a\0b"s, {"a b", "", 1}},

      // JIS X 0208 from two- and three-byte sequences.
      {"kanji", "日本", {"\xC6\xFC\xCB\xDC", "", 1}},
      {"hiragana, katakana, ideographic space", "あア　", {"\xA4\xA2\xA5\xA2\xA1\xA1", "", 1}},
      {"punctuation", "、。「」", {"\xA1\xA2\xA1\xA3\xA1\xD6\xA1\xD7", "", 1}},
      {"Greek and Cyrillic from two-byte sequences", "αА§", {"\xA6\xC1\xA7\xA1\xA1\xF8", "", 1}},
      {"full-width Latin", "ＡＺ０", {"\xA3\xC1\xA3\xDA\xA3\xB0", "", 1}},
      {"last kanji of the table", "熙", {"\xF4\xA6", "", 1}},
      {"the geta mark itself", "〓", {kGeta, "", 1}},

      // The JIS and the Windows-style code points of the same character.
      {"wave dash U+301C and U+FF5E", "〜～", {"\xA1\xC1\xA1\xC1", "", 1}},
      {"double vertical line U+2016 and U+2225", "‖∥", {"\xA1\xC2\xA1\xC2", "", 1}},
      {"minus U+2212 and U+FF0D", "−－", {"\xA1\xDD\xA1\xDD", "", 1}},
      {"cent U+00A2 and U+FFE0", "¢￠", {"\xA1\xF1\xA1\xF1", "", 1}},
      {"pound U+00A3 and U+FFE1", "£￡", {"\xA1\xF2\xA1\xF2", "", 1}},
      {"not U+00AC and U+FFE2", "¬￢", {"\xA2\xCC\xA2\xCC", "", 1}},
      {"dash U+2015 and U+2014", "―—", {"\xA1\xBD\xA1\xBD", "", 1}},

      // Box drawing: row 8, which the ruled lines join.
      {"box drawing", "┌─┬┐│┼╂", {"\xA8\xA3\xA8\xA1\xA8\xA8\xA8\xA4\xA8\xA2\xA8\xAB\xA8\xC0", "", 1}},
      {"double box drawing, beyond JIS X 0208, is in the font", "═", {"  ", "", 1, "0:2550/2 "}},

      // Half-width katakana.
      {"half-width katakana", "ｱﾝ", {"  ", "\xB1\xDD", 1}},
      {"first and last half-width katakana", "a｡ﾟ", {"a  ", " \xA1\xDF", 1}},
      {"half-width buffer ends after the last katakana", "ｶa日", {" a\xC6\xFC", "\xB6", 1}},
      {"U+FF60 and U+FFA0 lie just outside", "｠ﾠ", {kGeta + kGeta, "", 1}},

      // Characters JIS X 0208 lacks that the font has: blanks in the text,
      // the character over them, in one column or two.
      {"accented Latin", "é", {" ", "", 1, "0:00E9/1 "}},
      {"copyright sign", "a©b", {"a b", "", 1, "1:00A9/1 "}},
      {"yen sign U+00A5 as the full-width one", "¥", {"\xA1\xEF", "", 1}},
      {"overline U+203E as the full-width one", "‾", {"\xA1\xB1", "", 1}},
      {"circled digits", "①⑳", {"    ", "", 1, "0:2460/2 2:2473/2 "}},
      {"Roman numeral, numero, kabushiki", "Ⅳ№㈱", {"      ", "", 1, "0:2163/2 2:2116/2 4:3231/2 "}},
      {"extended kanji", "髙﨑", {"    ", "", 1, "0:9AD9/2 2:FA11/2 "}},
      {"beside kanji of the table", "日①本", {"\xC6\xFC  \xCB\xDC", "", 1, "2:2460/2 "}},
      {"no-break space", "a\xC2\xA0" "b", {"a b", "", 1}},

      // Characters the font lacks too: the geta mark, two columns.
      {"C1 control", "\xC2\x85", {kGeta, "", 1}},
      {"CJK extension A", "㐀", {kGeta, "", 1}},
      {"last code point below the surrogates", "\xED\x9F\xBF", {kGeta, "", 1}},
      {"four-byte sequence", "x😀y", {"x" + kGeta + "y", "", 1}},
      {"first and last four-byte code points", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {kGeta + kGeta, "", 1}},
      {"byte order mark after the start", "a\xEF\xBB\xBF", {"a" + kGeta, "", 1}},

      // Invalid sequences: one "?" per byte.
      {"stray continuation bytes", "\x80" "a\xBF", {"?a?", "", 1}},
      {"bytes that never begin a sequence", "\xC0\xC1\xF5\xF8\xFE\xFF", {"??????", "", 1}},
      {"overlong two-byte form", "\xC0\xAF" "a", {"??a", "", 1}},
      {"overlong three-byte form", "\xE0\x80\xAF\xE0\x9F\xBF", {"??????", "", 1}},
      {"overlong forms of characters of the table", "\xE0\x82\xA2\xF0\x80\x82\xA2\xF0\x83\x80\x80",
       {"???????????", "", 1}},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", {"????", "", 1}},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {"??????", "", 1}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {"????", "", 1}},
      {"F5 lead and its continuations", "\xF5\x80\x80\x80", {"????", "", 1}},

      // Truncated sequences: the byte that cuts one is read on its own.
      {"two-byte lead before ASCII", "\xC2" "a", {"?a", "", 1}},
      {"three-byte sequence cut after two bytes", "\xE6\x97" "a", {"??a", "", 1}},
      {"four-byte sequence cut after three bytes", "\xF0\x9F\x98" "a", {"???a", "", 1}},
      {"cut by the next character", "\xE6\x97" "日", {"??\xC6\xFC", "", 1}},
      {"cut by a tab", "\xE6\tx", {"?" + blanks(7) + "x", "", 1}},
      {"cut by a half-width katakana", "\xE6ｱ", {"? ", " \xB1", 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.input + "\n"), std::vector<Line>{c.line});
    // Eight letters keep the tab stops where they were.
    const Line shifted{"xxxxxxxx" + c.line.text, c.line.half.empty() ? "" : blanks(8) + c.line.half, 1,
                       shiftedExtras(c.line.extras, 8)};
    EXPECT_EQ(decode("xxxxxxxx" + c.input + "\n"), std::vector<Line>{shifted}) << "after letters";
  }
}

// Sequences cut by the end of the stream's buffer are read whole.
TEST(Utf8Line, SequencesAcrossBufferBoundaries) {
  for (const std::string prefix : {"", "a", "ab"}) {
    for (const std::string character : {"日", "¢", "ｱ"}) {
      SCOPED_TRACE(prefix + character);
      std::string input = prefix;
      while (input.size() < 200000) input += character;
      input += "\n";
      const auto lines = decode(input, 180);
      ASSERT_GT(lines.size(), 2u);
      const std::string pair = character == "日" ? "\xC6\xFC" : character == "¢" ? "\xA1\xF1" : "";
      for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
        const Line& line = lines[n];
        ASSERT_EQ(line.complete, 0) << "line " << n;
        std::size_t k = n == 0 ? prefix.size() : 0;
        if (pair.empty()) {
          ASSERT_EQ(line.text, (n == 0 ? prefix : "") + linetest::blanks(static_cast<int>(180 - k)));
          ASSERT_EQ(line.half, std::string(n == 0 ? prefix.size() : 0, ' ') + std::string(180 - k, '\xB1'));
          continue;
        }
        // An odd prefix puts a pair on the last column of every line, and
        // the owed blank begins the next one.
        if (n > 0 && prefix.size() % 2 == 1) {
          ASSERT_EQ(line.text[k++], ' ') << "line " << n;
        }
        for (; k < line.text.size(); k += 2) ASSERT_EQ(line.text.substr(k, 2), pair) << "line " << n << " column " << k;
      }
      EXPECT_EQ(lines.back().complete, 1);
    }
  }
}

struct LineCase {
  const char* name;
  int width;
  int tabWidth;
  std::string input;
  std::vector<Line> lines;
};

// Whole sources: line ends, the end of input, wrapping and owed blanks.
TEST(Utf8Line, Sources) {
  const std::vector<LineCase> cases = {
      {"empty source", 80, 8, "", {}},
      {"empty source line", 80, 8, "\n", {{"", "", 1}}},
      {"CR LF ends the line, a lone CR is a blank", 80, 8, "日\r\na\rb\n", {{"\xC6\xFC", "", 1}, {"a b", "", 1}}},
      {"an escape keeps its line end", 80, 8, "a\x1b\nb\n", {{"a ", "", 1}, {"b", "", 1}}},
      {"last line without line feed", 80, 8, "a\n日", {{"a", "", 1}, {"\xC6\xFC", "", 1}}},

      // A sequence cut by a line end or by the end of input.
      {"cut by a line feed, which still ends the line", 80, 8, "a\xE6\x97\nb\n", {{"a??", "", 1}, {"b", "", 1}}},
      {"cut by CR LF", 80, 8, "\xE6\r\nb\n", {{"?", "", 1}, {"b", "", 1}}},
      {"lead alone before a line feed", 80, 8, "\xF0\n\n", {{"?", "", 1}, {"", "", 1}}},
      {"cut by the end of input", 80, 8, "ab\xE6\x97", {{"ab??", "", 1}}},
      {"lead alone at the end of input", 80, 8, "\xE6", {{"?", "", 1}}},
      {"cut by Ctrl-Z, which ends the input", 80, 8, "a\xE6\x1A" "b\n", {{"a?", "", 1}}},

      // Byte order mark: skipped at the start of a source only.
      {"byte order mark at the start", 80, 8, "\xEF\xBB\xBF" "ab\n", {{"ab", "", 1}}},
      {"byte order mark before a kanji", 80, 8, "\xEF\xBB\xBF日\n", {{"\xC6\xFC", "", 1}}},
      {"byte order mark alone", 80, 8, "\xEF\xBB\xBF", {}},
      {"byte order mark and an empty line", 80, 8, "\xEF\xBB\xBF\nx\n", {{"", "", 1}, {"x", "", 1}}},
      {"a second byte order mark is a character", 80, 8, "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n", {{kGeta + "a", "", 1}}},
      {"byte order mark at the start of the second line", 80, 8, "a\n\xEF\xBB\xBF" "b\n",
       {{"a", "", 1}, {kGeta + "b", "", 1}}},
      {"truncated byte order mark", 80, 8, "\xEF\xBB" "a\n", {{"??a", "", 1}}},

      // Tabs and wrapping, as on the other paths.
      {"tab after a kanji", 80, 8, "日\tx\n", {{"\xC6\xFC" + blanks(6) + "x", "", 1}}},
      {"tab after a half-width katakana", 20, 4, "ｱ\tｲ\n", {{blanks(5), "\xB1   \xB2", 1}}},
      {"line of exactly the width leaves an empty continuation", 4, 8, "日本\nx\n",
       {{"\xC6\xFC\xCB\xDC", "", 0}, {"", "", 1}, {"x", "", 1}}},
      {"kanji on the last column completes beyond the width", 5, 8, "abcd日\n", {{"abcd\xC6\xFC", "", 0}, {" ", "", 1}}},
      {"kanji on the last column, line goes on", 5, 8, "abcd日ef\n", {{"abcd\xC6\xFC", "", 0}, {" ef", "", 1}}},
      {"geta on the last column", 3, 8, "ab😀c\n", {{"ab" + kGeta, "", 0}, {" c", "", 1}}},
      {"kanji beyond the width at the end of input", 2, 8, "a日", {{"a\xC6\xFC", "", 0}, {" ", "", 1}}},
      {"tab near the width owes blanks", 80, 7, std::string(77, 'a') + "\t日\n",
       {{std::string(77, 'a') + blanks(3), "", 0}, {blanks(4) + "\xC6\xFC", "", 1}}},
      {"blanks owed at the end of input are written", 6, 8, "日\t", {{"\xC6\xFC" + blanks(4), "", 0}, {blanks(2), "", 1}}},
      {"katakana up to the width", 3, 8, "ｱｲｳｴ\n", {{blanks(3), "\xB1\xB2\xB3", 0}, {" ", "\xB4", 1}}},
      {"katakana and kanji mixed up to the width", 7, 8, "ｱ日ｲ本ｳ語ｴ\n",
       {{" \xC6\xFC \xCB\xDC ", "\xB1  \xB2  \xB3", 0}, {"\xB8\xEC ", "  \xB4", 1}}},
      {"katakana, then kanji on the last column", 6, 8, "ｱｲｳｴｵ日x\n",
       {{blanks(5) + "\xC6\xFC", "\xB1\xB2\xB3\xB4\xB5", 0}, {" x", "", 1}}},

      // The marks of an invalid sequence wrap like one-column characters.
      {"marks wrap at the width", 3, 8, "ab\xE0\x80\x80" "c\n", {{"ab?", "", 0}, {"??c", "", 0}, {"", "", 1}}},
      {"marks fill the line exactly", 3, 8, "a\xE0\x80\x80\n", {{"a??", "", 0}, {"?", "", 1}}},
      {"marks longer than the line", 1, 8, "\xF4\x90\x80\x80\n",
       {{"?", "", 0}, {"?", "", 0}, {"?", "", 0}, {"?", "", 0}, {"", "", 1}}},
      {"marks wrap before the line feed that cut them", 2, 8, "a\xE6\x97\nb\n",
       {{"a?", "", 0}, {"?", "", 1}, {"b", "", 1}}},
      {"marks wrap before the end of input that cut them", 2, 8, "a\xE6\x97", {{"a?", "", 0}, {"?", "", 1}}},
      {"marks wrap before the byte that cut them", 2, 8, "a\xE6\x97" "日\n",
       {{"a?", "", 0}, {"?\xC6\xFC", "", 0}, {" ", "", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.input, c.width, c.tabWidth), c.lines);
  }
}

// A source that stops mid-line leaves owed blanks, owed marks and a pushed
// back byte; the reset at the start of the next source drops them all, and
// the next source may begin with its own byte order mark.
TEST(Utf8Line, ResetBetweenSources) {
  Decoder decoder{{}, {InputCode::Utf8}};
  auto first = test::streamOf("\xEF\xBB\xBF" "ab\xE0\x80\x80" "cd\n");
  Line line;
  ASSERT_TRUE(readOne(decoder, *first, 3, line));
  EXPECT_EQ(line, (Line{"ab?", "", 0}));
  EXPECT_EQ(decoder.state.utf8.owedMarks, 2);
  resetDecoders(decoder.state);
  auto second = test::streamOf("\xEF\xBB\xBF" "x\xE6\nyz\n");
  EXPECT_EQ(readAll(decoder, *second, 3), (std::vector<Line>{{"x?", "", 1}, {"yz", "", 1}}));

  auto third = test::streamOf("ab\t\n");
  ASSERT_TRUE(readOne(decoder, *third, 3, line));
  EXPECT_GT(decoder.state.utf8PendingBlanks, 0);
  resetDecoders(decoder.state);
  EXPECT_EQ(decoder.state.utf8PendingBlanks, 0);
  auto fourth = test::streamOf("\xEF\xBB\xBF" "y\n");
  EXPECT_EQ(readAll(decoder, *fourth, 3), (std::vector<Line>{{"y", "", 1}}));
}

// The UTF-8 path keeps owed blanks of its own.
TEST(Utf8Line, PathSelectionAndCounters) {
  {
    Decoder decoder{{}, {InputCode::Utf8}};
    auto stream = test::streamOf("日ab\t");
    Line line;
    ASSERT_TRUE(readOne(decoder, *stream, 6, line));
    EXPECT_EQ(line, (Line{"\xC6\xFC" "ab  ", "", 0}));
    EXPECT_EQ(decoder.state.utf8PendingBlanks, 2);
    EXPECT_EQ(decoder.state.sjisPendingBlanks, 0);
    EXPECT_EQ(decoder.state.eucPendingBlanks, 0);
  }
  // Read as Shift-JIS the same bytes are a pair and a katakana.
  Decoder decoder;
  auto stream = test::streamOf("日\n");
  Line line;
  ASSERT_TRUE(readOne(decoder, *stream, 80, line));
  EXPECT_EQ(line, (Line{"\xEB\xF7 ", "  \xA5", 1}));
}

// Bytes of every value, rich in the lead and continuation bytes, at many
// widths: the reader stays inside its buffers, keeps the text free of NUL
// and of bytes that are not ASCII or EUC pairs of JIS X 0208, and puts a
// blank under every katakana.
TEST(Utf8Line, ArbitraryBytesStayInBounds) {
  std::string input;
  std::uint32_t seed = 4711;
  for (int k = 0; k < 60000; ++k) {
    seed = seed * 1103515245u + 12345u;
    auto b = static_cast<std::uint8_t>(seed >> 16);
    switch ((seed >> 8) % 16) {
      case 0: b = static_cast<std::uint8_t>(0x80 | (b & 0x3F)); break;  // continuation
      case 1: b = '\n'; break;
      case 2: b = '\t'; break;
      case 3: b = static_cast<std::uint8_t>(0xE0 | (b & 0x0F)); break;
      case 4: b = 0xEF; break;
      case 5: b = static_cast<std::uint8_t>(0xC2 | (b & 0x1F)); break;
      case 6: b = static_cast<std::uint8_t>(0xF0 | (b & 0x07)); break;
      default: break;
    }
    if (b == 26) b = 'z';  // would end the input
    input += static_cast<char>(b);
  }
  for (int width : {1, 2, 3, 7, 80, 180}) {
    SCOPED_TRACE(width);
    const auto lines = decode(input, width, 5);
    ASSERT_FALSE(lines.empty());
    for (const Line& line : lines) {
      ASSERT_LE(line.text.size(), static_cast<std::size_t>(width + 1));
      ASSERT_LE(line.half.size(), line.text.size());
      for (std::size_t k = 0; k < line.text.size(); ++k) {
        const auto c = static_cast<std::uint8_t>(line.text[k]);
        if (c >= 0x80) {
          // An EUC pair of JIS X 0208: both bytes 0xA1..0xFE.
          ASSERT_LT(k + 1, line.text.size());
          const auto d = static_cast<std::uint8_t>(line.text[k + 1]);
          ASSERT_TRUE(c >= 0xA1 && c <= 0xFE && d >= 0xA1 && d <= 0xFE) << "column " << k;
          ++k;
        }
      }
      for (std::size_t k = 0; k < line.half.size(); ++k) {
        if (line.half[k] != ' ') {
          const auto kana = static_cast<std::uint8_t>(line.half[k]);
          ASSERT_TRUE(kana >= 0xA1 && kana <= 0xDF) << "column " << k;
          ASSERT_EQ(line.text[k], ' ') << "column " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavox
