// The block scans against a byte-at-a-time reading of what each promises,
// over bytes chosen to sit at every offset of a block and at its edges.
// The portable build (TAVOX_PORTABLE_SCANS) runs the same tests on the
// other form.
#include "base/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tavox::scan {
namespace {

// Every byte value there is, and the ones each scan looks for, many times:
// random buffers would seldom put two of those in one block.
std::vector<std::uint8_t> interestingBytes() {
  std::vector<std::uint8_t> bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
  for (int k = 0; k < 8; ++k) {
    for (int b : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x1F, 0x20, 0x28, 0x29, 0x5C, 0x7E, 0x7F, 0x80, 0xA8, 0xAC, 0xA2, 0xFF})
      bytes.push_back(static_cast<std::uint8_t>(b));
  }
  return bytes;
}

// Buffers of 64 bytes: mostly one ordinary byte, with up to three chosen
// bytes at random places; then a slack of zeros that a scan may read.
struct Buffers {
  static constexpr std::size_t kSize = 64;
  static constexpr std::size_t kSlack = 64;
  std::vector<std::vector<std::uint8_t>> all;
  Buffers(std::uint8_t filler, int count) {
    std::mt19937 random(12345);
    const std::vector<std::uint8_t> chosen = interestingBytes();
    for (int n = 0; n < count; ++n) {
      std::vector<std::uint8_t> b(kSize + kSlack, 0);
      for (std::size_t k = 0; k < kSize; ++k) b[k] = filler;
      const int marks = 1 + static_cast<int>(random() % 3);
      for (int m = 0; m < marks; ++m) b[random() % kSize] = chosen[random() % chosen.size()];
      all.push_back(std::move(b));
    }
  }
};

std::string hex(const std::uint8_t* bytes, std::size_t n) {
  std::string s;
  char pair[4];
  for (std::size_t k = 0; k < n; ++k) {
    std::snprintf(pair, sizeof pair, "%02x ", bytes[k]);
    s += pair;
  }
  return s;
}

TEST(ByteScan, FirstTextAttention) {
  for (const auto& b : Buffers('a', 4000).all) {
    int expected = kTextBlock;
    for (int k = 0; k < kTextBlock; ++k) {
      if (needsTextAttention(b[static_cast<std::size_t>(k)])) {
        expected = k;
        break;
      }
    }
    ASSERT_EQ(firstTextAttention(b.data()), expected) << hex(b.data(), kTextBlock);
  }
}

TEST(ByteScan, FirstNonBlank) {
  for (const auto& b : Buffers(' ', 4000).all) {
    int expected = kTextBlock;
    for (int k = 0; k < kTextBlock; ++k) {
      if (b[static_cast<std::size_t>(k)] != ' ') {
        expected = k;
        break;
      }
    }
    ASSERT_EQ(firstNonBlank(b.data()), expected) << hex(b.data(), kTextBlock);
  }
}

TEST(ByteScan, PlainAttentionMarksEveryByteThatNeedsIt) {
  for (const auto& b : Buffers('a', 4000).all) {
    std::vector<int> expected;
    for (int k = 0; k < kPlainBlock; ++k)
      if (needsPlainAttention(b[static_cast<std::size_t>(k)])) expected.push_back(k);
    std::vector<int> marked;
    for (PlainMarks marks = plainAttention(b.data()); marks != 0; marks &= marks - 1) marked.push_back(firstMarked(marks));
    ASSERT_EQ(marked, expected) << hex(b.data(), kPlainBlock);
    char copy[kPlainBlock];
    copyPlainBlock(b.data(), copy);
    ASSERT_EQ(std::string(copy, kPlainBlock), std::string(b.begin(), b.begin() + kPlainBlock));
  }
}

TEST(ByteScan, LineFeedsBeforeOther) {
  for (const auto& b : Buffers('x', 2000).all) {
    for (std::size_t available : {std::size_t{0}, std::size_t{7}, std::size_t{16}, std::size_t{33}, Buffers::kSize}) {
      for (int atMost : {1, 2, 5, 100}) {
        int expected = 0;
        for (std::size_t k = 0; k < available && expected < atMost; ++k) {
          const std::uint8_t c = b[k];
          if (c == '\n') ++expected;
          else if ((c < 0x20 || c >= 0x7F) && c != '\t' && c != '\r') break;
        }
        ASSERT_EQ(lineFeedsBeforeOther(b.data(), available, atMost), expected)
            << hex(b.data(), available) << " at most " << atMost;
      }
    }
  }
}

TEST(ByteScan, CopyPrintableRun) {
  for (const auto& b : Buffers('p', 2000).all) {
    for (std::size_t n : {std::size_t{0}, std::size_t{5}, std::size_t{16}, std::size_t{31}, Buffers::kSize}) {
      std::size_t expected = 0;
      while (expected < n && b[expected] >= 0x20 && b[expected] < 0x7F) ++expected;
      std::vector<std::uint8_t> text(Buffers::kSize + 16, 0xEE);
      const std::size_t got = copyPrintableRun(b.data(), n, text.data());
      ASSERT_EQ(got, expected) << hex(b.data(), n);
      ASSERT_EQ(std::string(text.begin(), text.begin() + static_cast<long>(got)),
                std::string(b.begin(), b.begin() + static_cast<long>(got)));
      // Stores past the run stay within n.
      for (std::size_t k = n; k < text.size(); ++k) ASSERT_EQ(text[k], 0xEE) << "stored at " << k << " of " << n;
    }
  }
}

TEST(ByteScan, ScanAndTakePairs) {
  // Pairs of high bytes (a kanji run), ended by a low byte or the terminator.
  for (const auto& b : Buffers(0xB0, 4000).all) {
    int expected = 0;
    bool expectedUnusual = false;
    for (; b[static_cast<std::size_t>(expected)] >= 0x80 && b[static_cast<std::size_t>(expected) + 1] != 0; expected += 2) {
      const std::uint8_t first = b[static_cast<std::size_t>(expected)];
      const std::uint8_t second = b[static_cast<std::size_t>(expected) + 1];
      if (first == 0xAC || first == 0x80 || second == 0x80) expectedUnusual = true;
    }
    bool unusual = false;
    ASSERT_EQ(scanPairs(b.data(), unusual), expected) << hex(b.data(), Buffers::kSize);
    ASSERT_EQ(unusual, expectedUnusual) << hex(b.data(), Buffers::kSize);

    std::vector<std::uint8_t> run = b;
    std::vector<std::uint8_t> copy(run.size() + 16, 0xEE);
    takePairs(run.data(), copy.data(), expected);
    for (std::size_t k = 0; k < run.size(); ++k) {
      const std::uint8_t want = k < static_cast<std::size_t>(expected) ? (b[k] & 0x7F) : b[k];
      ASSERT_EQ(run[k], want) << "at " << k;
      if (k < static_cast<std::size_t>(expected)) {
        ASSERT_EQ(copy[k], want) << "copy at " << k;
      }
    }
  }
}

TEST(ByteScan, AnyPairBeginsWith) {
  for (const auto& b : Buffers(0xB0, 4000).all) {
    for (int length : {0, 2, 14, 16, 18, 40, static_cast<int>(Buffers::kSize)}) {
      bool expected = false;
      for (int p = 0; p < length; p += 2) expected |= b[static_cast<std::size_t>(p)] == 0xA8 || b[static_cast<std::size_t>(p)] == 0xA2;
      ASSERT_EQ(anyPairBeginsWith(b.data(), length, 0xA8, 0xA2), expected) << hex(b.data(), static_cast<std::size_t>(length));
    }
  }
}

TEST(ByteScan, HexPairsAsPrintfWritesThem) {
  std::vector<std::uint8_t> all(256 + 16, 0);
  for (int v = 0; v < 256; ++v) all[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
  for (int length : {0, 1, 15, 16, 17, 256}) {
    std::string expected;
    char pair[3];
    for (int k = 0; k < length; ++k) {
      std::snprintf(pair, sizeof pair, "%02x", all[static_cast<std::size_t>(k)]);
      expected += pair;
    }
    std::vector<char> out(2 * 256 + 64, '#');
    char* end = putHexPairs(out.data(), all.data(), length);
    ASSERT_EQ(end - out.data(), 2 * length);
    EXPECT_EQ(std::string(out.data(), end), expected);
  }
}

}  // namespace
}  // namespace tavox::scan
