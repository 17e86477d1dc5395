// The Unicode to JIS X 0208 table against the C library's converters, code
// point by code point, and every cell of JIS X 0208 through the UTF-8 reader.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "decoding/jis0208_table.h"
#include "decoding/line_reader_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using linetest::Line;

// The C library's iconv from one code to another, opened once.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) ADD_FAILURE() << "no converter from " << from << " to " << to;
  }
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // One conversion from the initial state; empty when it is refused.
  std::string operator()(const std::string& bytes) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return "";
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in = bytes;
    char out[64];
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char* outp = out;
    std::size_t outLeft = sizeof out;
    if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        iconv(cd_, nullptr, nullptr, &outp, &outLeft) == static_cast<std::size_t>(-1)) {
      return "";
    }
    return std::string(out, sizeof out - outLeft);
  }

 private:
  iconv_t cd_;
};

// The single code point of a UTF-32BE text, or -1.
long codePointOf(const std::string& utf32) {
  if (utf32.size() != 4) return -1;
  long cp = 0;
  for (unsigned char c : utf32) cp = cp << 8 | c;
  return cp;
}

std::string sjisOf(int j1, int j2) {
  const int lead = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
  const int trail = (j1 & 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

struct Cell {
  int jis;
  std::string euc;
};

// The cells EUC-JP assigns, with the code point of each in every converter
// that has one for it.
std::vector<Cell> assignedCells(std::map<long, int>& expected) {
  Converter fromEuc("UTF-32BE", "EUC-JP");
  Converter fromCp932("UTF-32BE", "CP932");
  Converter fromJisx0213("UTF-32BE", "EUC-JISX0213");
  std::vector<Cell> cells;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const std::string euc{static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
      const long cp = codePointOf(fromEuc(euc));
      if (cp < 0) continue;
      const int jis = j1 << 8 | j2;
      cells.push_back({jis, euc});
      expected[cp] = jis;
      for (long other : {codePointOf(fromCp932(sjisOf(j1, j2))), codePointOf(fromJisx0213(euc))}) {
        if (other >= 0) expected.emplace(other, jis);
      }
    }
  }
  return cells;
}

TEST(Jis0208Table, AgreesWithTheCLibraryOnEveryCodePoint) {
  std::map<long, int> expected;
  const auto cells = assignedCells(expected);
  EXPECT_EQ(cells.size(), 6879u);
  for (int kana = 0xA1; kana <= 0xDF; ++kana) expected[0xFF61 + kana - 0xA1] = kana;
  // The JIS X 0201 yen sign and overline take the full-width ones.
  expected[0x00A5] = 0x216F;
  expected[0x203E] = 0x2131;
  int mapped = 0;
  int failures = 0;
  for (long cp = 0x80; cp <= 0x10FFFF && failures < 20; ++cp) {
    const auto it = expected.find(cp);
    const int want = it == expected.end() ? 0 : it->second;
    const int got = utf8::jisOf(static_cast<std::uint32_t>(cp));
    if (got != 0) ++mapped;
    if (got != want) {
      ++failures;
      ADD_FAILURE() << std::hex << "U+" << cp << ": table " << got << ", C library " << want;
    }
  }
  EXPECT_EQ(mapped, 6951);
}

// Every cell, as the UTF-8 the C library writes for it from EUC-JP and from
// CP932 (the same bytes but where Windows picks another code point), comes
// back as its EUC pair, twice.
TEST(Jis0208Table, EveryCellThroughTheReader) {
  std::map<long, int> unused;
  const auto cells = assignedCells(unused);
  Converter eucToUtf8("UTF-8", "EUC-JP");
  Converter cp932ToUtf8("UTF-8", "CP932");
  std::string input;
  std::vector<Line> expected;
  for (const Cell& cell : cells) {
    const std::string fromEuc = eucToUtf8(cell.euc);
    const std::string fromCp932 = cp932ToUtf8(sjisOf(cell.jis >> 8, cell.jis & 0xFF));
    ASSERT_FALSE(fromEuc.empty());
    ASSERT_FALSE(fromCp932.empty());
    input += fromEuc + fromCp932 + "\n";
    expected.push_back({cell.euc + cell.euc, "", 1});
  }
  linetest::Decoder decoder{{}, {InputCode::Utf8}};
  auto stream = test::streamOf(input);
  EXPECT_EQ(linetest::readAll(decoder, *stream, 80), expected);
}

// The table in the tree is the one its script writes.
TEST(Jis0208Table, GeneratorWritesTheCheckedInTable) {
  const std::string script = test::testDataPath("../tools/gen_jis0208_table.py");
  const std::string table = test::testDataPath("../src/decoding/jis0208_table.cpp");
  const auto result = test::runCommand({"python3", script, "--check", table});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
}

}  // namespace
}  // namespace tavox
