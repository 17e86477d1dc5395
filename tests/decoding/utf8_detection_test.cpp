// Telling UTF-8 from the other codes by a source's first bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoding/utf8_detection.h"

namespace tavox {
namespace {

using namespace std::string_literals;

// Checks the verdict looksLikeUtf8 gives on a run of bytes. Each test hands judge a string, and
// judge passes its data and size on, with a flag saying whether the source ends where the bytes
// do. The expected rule is that text up to a Ctrl-Z must hold a multi-byte character and nothing
// invalid, so pure ASCII is answered false. The tests share no state and may run in any order.
bool judge(const std::string& bytes, bool whole = true) {
  return looksLikeUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), whole);
}

struct Case {
  const char* name;
  // Filled from plain literals, which stop at the first NUL; a case containing one would need the
  // s suffix.
  std::string bytes;
  bool utf8;
};

TEST(Utf8Detection, WholeSources) {
  // A leading byte order mark settles the answer alone: EF BB BF FF is accepted, while 日本 followed
  // by FF is not. Literals are split before letters such as "abc", which the hex escape would
  // otherwise swallow.
  const std::vector<Case> cases = {
      {"kanji", "日本語のテキスト\nline2\n", true},
      {"two-byte sequence only", "caf\xC3\xA9\n", true},
      {"four-byte sequence", "\xF0\x9F\x98\x80\n", true},
      {"byte order mark alone", "\xEF\xBB\xBF", true},
      {"byte order mark before ASCII", "\xEF\xBB\xBFint x;\n", true},
      {"byte order mark before an invalid byte", "\xEF\xBB\xBF\xFF", true},
      {"multi-byte character late", std::string(60000, 'a') + "é", true},
      {"empty", "", false},
      {"pure ASCII", "int main() { return 0; }\n", false},
      {"7-bit JIS", "\x1B$B\x46\x7C\x4B\x5C\x1B(B\n", false},
      {"Shift-JIS", "\x93\xFA\x96\x7B\x8C\xEA\n", false},
      {"Shift-JIS lead before a line feed", "\x82\na\n", false},
      {"EUC", "\xC6\xFC\xCB\xDC\xB8\xEC\n", false},
      {"EUC half-width katakana", "\x8E\xB1\x8E\xB2\n", false},
      {"valid start, invalid byte later", "日本\xFF", false},
      {"stray continuation byte", "a\x80", false},
      {"overlong two-byte form", "\xC0\xAF", false},
      {"overlong three-byte form", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      // Between kanji, where three-byte sequences are taken a word at a time.
      {"overlong three-byte form between kanji", "日\xE0\x80\xAF日", false},
      {"surrogate between kanji", "日\xED\xA0\x80日", false},
      {"first and last E0 and ED forms between kanji", "日\xE0\xA0\x80\xED\x9F\xBF日", true},
      {"kanji, then a sequence cut by ASCII", "日本\xE6\x97" "abc", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead F5", "\xF5\x80\x80\x80", false},
      {"sequence cut by the end of the source", "日本\xE8\xAA", false},
      {"Ctrl-Z ends the text before an invalid byte", "日本\x1A\xFF", true},
      {"Ctrl-Z ends the text before the only kanji", "abc\x1A日本", false},
  };
  for (const Case& c : cases) EXPECT_EQ(judge(c.bytes), c.utf8) << c.name;
}

TEST(Utf8Detection, ASequenceCutByTheEndOfTheSpanCountsOnlyWhenTheSourceEndsThere) {
  // Eight bytes: two whole kanji, then two of the three bytes of 語.
  const std::string start = "日本\xE8\xAA";  // the span ends inside 語
  EXPECT_TRUE(judge(start, false));
  EXPECT_FALSE(judge(start, true));
  EXPECT_FALSE(judge("abc\xE8", false)) << "a cut sequence alone is no multi-byte character";
  EXPECT_FALSE(judge("\xFF\xE8", false)) << "an invalid byte before the cut still rejects";
}

TEST(Utf8Detection, EveryPositionOfTheWordScan) {
  // The invalid byte, the Ctrl-Z and the first multi-byte sequence at each
  // offset around the eight-byte steps.
  for (std::size_t at = 0; at < 20; ++at) {
    const std::string pad(at, 'x');
    // The leading é already qualifies as UTF-8, so only the FF, at offsets 2 to 21, can cause the
    // rejection.
    EXPECT_FALSE(judge("é" + pad + "\xFF" + pad)) << at;
    EXPECT_TRUE(judge(pad + "é" + pad)) << at;
    // Only ASCII precedes the Ctrl-Z, and the é behind it must not count.
    EXPECT_FALSE(judge(pad + "\x1A" + "é")) << at;
    EXPECT_FALSE(judge(pad + "\x80" + pad + "é")) << at;
  }
}

}  // namespace
}  // namespace tavox
