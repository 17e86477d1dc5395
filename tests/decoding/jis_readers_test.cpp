// The character readers (escape sequences, 7-bit JIS pairs), the Shift-JIS
// to EUC pair converter and the reset of the decoders' state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoding/decoding.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using namespace std::string_literals;
using Values = std::vector<int>;

// Every value a reader delivers, up to and including the first end (-1);
// the reader must keep delivering -1 after that.
template <typename Reader>
Values readAll(const std::string& bytes, Reader read) {
  auto stream = test::streamOf(bytes);
  JisReaderState state;
  Values values;
  // The bound turns a reader that never delivers -1 into a failure below instead of an endless
  // loop.
  for (int guard = 0; guard < 10000; ++guard) {
    int v = read(state, *stream);
    values.push_back(v);
    if (v == -1) break;
  }
  // Same state and stream as the loop, so a byte still held in the state after the end would show
  // up here.
  EXPECT_EQ(read(state, *stream), -1) << "a second read after the end";
  return values;
}

Values eucValues(const std::string& bytes) { return readAll(bytes, readEucChar); }
Values sjisValues(const std::string& bytes) { return readAll(bytes, readSjisChar); }

// Both lists end in -1. They differ only where a 7-bit JIS pair was decoded; other bytes come out
// alike from both readers.
struct ReaderCase {
  const char* name;
  std::string input;
  Values euc;   // what readEucChar delivers
  Values sjis;  // what readSjisChar delivers
};

TEST(JisReaders, EscapeSequencesAndPairs) {
  // JIS 46 7C becomes EUC C6 FC by setting the high bits. For Shift-JIS, row 0x46 is even, so the
  // lead is 0x47 / 2 + 0x70 = 0x93 and the second byte 0x7C + 0x7E = 0xFA. An escape cut short by
  // a line end or the end of input is delivered byte by byte, and the line end itself still
  // arrives. A lead whose partner is missing is still converted, 0x30 to 0x88, with -1 as its
  // second value.
  const std::vector<ReaderCase> cases = {
      {"ESC $ B pair pair ESC ( B line feed", "\x1B$B\x46\x7C\x4B\x5C\x1B(B\n",
       {0xC6, 0xFC, 0xCB, 0xDC, 0x0A, -1}, {0x93, 0xFA, 0x96, 0x7B, 0x0A, -1}},
      {"ESC K ... ESC H", "\x1BK\x30\x21\x1BH" "a", {0xB0, 0xA1, 'a', -1}, {0x88, 0x9F, 'a', -1}},
      {"ESC $ B ... ESC ( B, same as ESC K ... ESC H", "\x1B$B\x30\x21\x1B(B" "a",
       {0xB0, 0xA1, 'a', -1}, {0x88, 0x9F, 'a', -1}},
      {"ESC $ takes any third byte", "\x1B$@\x30\x21", {0xB0, 0xA1, -1}, {0x88, 0x9F, -1}},
      {"ESC ( takes any third byte, mode off", "\x1B$B\x30\x21\x1B(J\x30\x21", {0xB0, 0xA1, 0x30, 0x21, -1},
       {0x88, 0x9F, 0x30, 0x21, -1}},
      {"ESC ( I: 7-bit bytes stay one-byte characters", "\x1B(I\x31\x32", {0x31, 0x32, -1}, {0x31, 0x32, -1}},
      {"ESC [ 1 m: the ESC is an ordinary byte", "\x1B[1m", {0x1B, '[', '1', 'm', -1}, {0x1B, '[', '1', 'm', -1}},
      {"ESC before an escape sequence", "\x1B\x1B$B\x30\x21", {0x1B, 0xB0, 0xA1, -1}, {0x1B, 0x88, 0x9F, -1}},
      {"ESC, ESC $ and ESC ( before a line end", "\x1B\n\x1B$\n\x1B(\r",
       {0x1B, '\n', 0x1B, '$', '\n', 0x1B, '(', '\r', -1}, {0x1B, '\n', 0x1B, '$', '\n', 0x1B, '(', '\r', -1}},
      {"line feed ends two-byte mode", "\x1B$B\x30\x21\n\x30\x21", {0xB0, 0xA1, 0x0A, 0x30, 0x21, -1},
       {0x88, 0x9F, 0x0A, 0x30, 0x21, -1}},
      {"lone carriage return ends two-byte mode", "\x1B$B\x30\x21\r\x30\x21", {0xB0, 0xA1, 0x0D, 0x30, 0x21, -1},
       {0x88, 0x9F, 0x0D, 0x30, 0x21, -1}},
      {"bytes outside JIS pass through", "a\x93\xFA\x8E\xB1\0z"s, {'a', 0x93, 0xFA, 0x8E, 0xB1, 0, 'z', -1},
       {'a', 0x93, 0xFA, 0x8E, 0xB1, 0, 'z', -1}},
      {"end of input after ESC", "a\x1B", {'a', 0x1B, -1}, {'a', 0x1B, -1}},
      {"end of input after ESC $", "a\x1B$", {'a', 0x1B, '$', -1}, {'a', 0x1B, '$', -1}},
      {"end of input in two-byte mode before a pair", "\x1B$B", {-1}, {-1}},
      {"end of input inside a pair: second byte -1", "\x1B$B\x30", {0xB0, -1}, {0x88, -1}},
      {"Ctrl-Z ends the input inside an escape", "\x1B$\x1A" "B\x30\x21", {0x1B, '$', -1}, {0x1B, '$', -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eucValues(c.input), c.euc);
    EXPECT_EQ(sjisValues(c.input), c.sjis);
  }
}

TEST(JisReaders, JisToShiftJisTable) {
  struct Case {
    int j1, j2, s1, s2;
  };
  // The codes sit on the edges of the formula. Odd rows use second bytes 40 to 9E and step over
  // 7F, so 5F gives 7E but 60 gives 80; even rows use 9F to FC. Leads jump from 9F to E0 between
  // rows 5E and 5F, leaving out the half-width katakana range.
  const std::vector<Case> cases = {
      {0x21, 0x21, 0x81, 0x40}, {0x7E, 0x7E, 0xEF, 0xFC}, {0x21, 0x5F, 0x81, 0x7E}, {0x21, 0x60, 0x81, 0x80},
      {0x21, 0x7E, 0x81, 0x9E}, {0x22, 0x21, 0x81, 0x9F}, {0x30, 0x21, 0x88, 0x9F}, {0x46, 0x7C, 0x93, 0xFA},
      {0x5E, 0x7E, 0x9F, 0xFC}, {0x5F, 0x21, 0xE0, 0x40}, {0x74, 0x26, 0xEA, 0xA4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "JIS " << c.j1 << " " << c.j2);
    std::string input = "\x1B$B";
    input += static_cast<char>(c.j1);
    input += static_cast<char>(c.j2);
    EXPECT_EQ(sjisValues(input), (Values{c.s1, c.s2, -1}));
  }
}

TEST(JisReaders, PairSecondByteComesWithoutARead) {
  auto stream = test::streamOf("\x1B$B\x46\x7C" "A");
  JisReaderState state;
  EXPECT_EQ(readEucChar(state, *stream), 0xC6);
  // The first call has already taken both 46 and 7C from the stream; FC waits in the state.
  EXPECT_TRUE(state.pending);
  // A byte pushed back onto the stream must not come between the two bytes.
  stream->unget('Z');
  EXPECT_EQ(readEucChar(state, *stream), 0xFC);
  EXPECT_FALSE(state.pending);
  // Neither an escape nor a line end has been read yet, so delivering the held byte must leave the
  // mode on.
  EXPECT_TRUE(state.jisMode);
}

TEST(SjisToEuc, Table) {
  struct Case {
    int s1, s2, e1, e2;
  };
  // The second byte picks the row of the two that share a lead. With 86 A2, A2 is at least 9F, so
  // the row is even: (0x86 - 0x70) * 2 = 0x2C and 0xA2 - 0x7E = 0x24, which with the high bits set
  // is AC A4.
  const std::vector<Case> cases = {
      {0x81, 0x40, 0xA1, 0xA1}, {0x88, 0x9F, 0xB0, 0xA1}, {0x82, 0xA0, 0xA4, 0xA2}, {0x83, 0x80, 0xA5, 0xE0},
      {0xEA, 0xA4, 0xF4, 0xA6}, {0x86, 0xA2, 0xAC, 0xA4}, {0x93, 0xFA, 0xC6, 0xFC}, {0x96, 0x7B, 0xCB, 0xDC},
      {0x81, 0x7E, 0xA1, 0xDF}, {0x81, 0x9E, 0xA1, 0xFE}, {0xEF, 0xFC, 0xFE, 0xFE}, {0xE0, 0x40, 0xDF, 0xA1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "SJIS " << c.s1 << " " << c.s2);
    std::uint8_t e1 = 0, e2 = 0;
    sjisToEuc(static_cast<std::uint8_t>(c.s1), static_cast<std::uint8_t>(c.s2), e1, e2);
    EXPECT_EQ(e1, c.e1);
    EXPECT_EQ(e2, c.e2);
    // In place, as the display line reader calls it.
    std::uint8_t pair[2] = {static_cast<std::uint8_t>(c.s1), static_cast<std::uint8_t>(c.s2)};
    // Inputs and outputs are the same variables here, so the result must not depend on reading an
    // input after the first output is stored.
    sjisToEuc(pair[0], pair[1], pair[0], pair[1]);
    EXPECT_EQ(pair[0], c.e1);
    EXPECT_EQ(pair[1], c.e2);
  }
}

// Every JIS X 0208 code, taken to Shift-JIS by the reader and back by
// sjisToEuc, arrives as its EUC form.
TEST(SjisToEuc, InvertsTheReaderOverTheWholeCodeSpace) {
  // One escape serves all 94 * 94 pairs: the bytes run from 21 to 7E and so include no ESC or line
  // end that would leave two-byte mode.
  std::string input = "\x1B$B";
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      input += static_cast<char>(j1);
      input += static_cast<char>(j2);
    }
  }
  auto stream = test::streamOf(input);
  JisReaderState state;
  int mismatches = 0;
  // These loops must run in the same order as the ones that built the input, since the codes are
  // matched by position alone.
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const int s1 = readSjisChar(state, *stream);
      const int s2 = readSjisChar(state, *stream);
      std::uint8_t e1 = 0, e2 = 0;
      sjisToEuc(static_cast<std::uint8_t>(s1), static_cast<std::uint8_t>(s2), e1, e2);
      if (e1 != (j1 | 0x80) || e2 != (j2 | 0x80)) {
        // Only the first five mismatches are reported, which is enough to fail the test without
        // flooding the output.
        if (++mismatches <= 5) ADD_FAILURE() << std::hex << "JIS " << j1 << " " << j2;
      }
    }
  }
  // Two reads for each pair must use up the input exactly; a leftover value would mean the reader
  // had slipped out of step.
  EXPECT_EQ(readSjisChar(state, *stream), -1);
}

TEST(ResetDecoders, ClearsEveryCarriedField) {
  // Each field gets a value other than its cleared one first, or the checks could pass without a
  // reset. A field newly carried between calls needs setting and checking here too.
  DecoderState state;
  for (JisReaderState* reader : {&state.euc, &state.sjis}) {
    reader->jisMode = true;
    reader->pending = true;
    reader->pendingByte = 0xA1;
  }
  state.eucPendingBlanks = 3;
  state.sjisPendingBlanks = 5;
  resetDecoders(state);
  for (const JisReaderState* reader : {&state.euc, &state.sjis}) {
    EXPECT_FALSE(reader->jisMode);
    EXPECT_FALSE(reader->pending);
    EXPECT_EQ(reader->pendingByte, 0);
  }
  EXPECT_EQ(state.eucPendingBlanks, 0);
  EXPECT_EQ(state.sjisPendingBlanks, 0);
}

}  // namespace
}  // namespace tavox
