// The buffered document channel: bytes in order, and every write but the
// last of a flush exactly one piece long, however the pieces were put.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/output.h"

namespace tavox {
namespace {

class RecordingDestination : public DocumentDestination {
 public:
  int write(const char* data, std::size_t size) override {
    text.append(data, size);
    sizes.push_back(size);
    return failAfter >= 0 && static_cast<int>(sizes.size()) > failAfter ? EPIPE : 0;
  }
  std::string text;
  std::vector<std::size_t> sizes;
  int failAfter = -1;  // writes that succeed before each one fails
};

constexpr std::size_t kPiece = DocumentSink::kCapacity;

// Puts `total` bytes of a known pattern in the ways a formatter does:
// strings of every length from 1 to 300, single bytes and reserved room,
// with a large string now and then. Returns what was put.
std::string putMixed(DocumentSink& sink, std::size_t total) {
  std::string expected;
  std::size_t step = 0;
  while (expected.size() < total) {
    std::string piece(step % 300 + 1, static_cast<char>('a' + step % 26));
    if (step % 97 == 0) piece.assign(kPiece + 1234, 'L');
    switch (step % 3) {
      case 0:
        sink.put(piece);
        break;
      case 1:
        for (char c : piece) sink.put(c);
        break;
      default: {
        if (piece.size() > kPiece) piece.resize(kPiece);
        char* room = sink.reserve(piece.size() + 16);
        std::memcpy(room, piece.data(), piece.size());
        std::memset(room + piece.size(), '!', 16);  // written past, never committed
        sink.commit(piece.size());
      }
    }
    expected += piece;
    ++step;
  }
  return expected;
}

TEST(DocumentSink, WritesWholePiecesInOrder) {
  RecordingDestination destination;
  std::string expected;
  {
    DocumentSink sink(destination);
    expected = putMixed(sink, 5 * kPiece + 777);
  }
  EXPECT_EQ(destination.text, expected);
  ASSERT_GE(destination.sizes.size(), 6u);
  for (std::size_t i = 0; i + 1 < destination.sizes.size(); ++i) {
    EXPECT_EQ(destination.sizes[i], kPiece) << "write " << i;
  }
  EXPECT_EQ(destination.sizes.back(), expected.size() % kPiece);
}

TEST(DocumentSink, FlushDeliversWhatWaitsAndPiecesStartAfresh) {
  RecordingDestination destination;
  DocumentSink sink(destination);
  sink.put(std::string(100, 'x'));
  sink.flush();
  sink.flush();  // nothing waits: no empty write
  sink.put(std::string(kPiece, 'y'));
  EXPECT_EQ(destination.sizes, (std::vector<std::size_t>{100, kPiece}));
  EXPECT_EQ(destination.text, std::string(100, 'x') + std::string(kPiece, 'y'));
}

TEST(DocumentSink, AfterAFailedWriteNothingMoreIsDelivered) {
  RecordingDestination destination;
  destination.failAfter = 1;
  DocumentSink sink(destination);
  putMixed(sink, 4 * kPiece);
  sink.flush();
  EXPECT_TRUE(sink.failed());
  EXPECT_EQ(sink.writeError(), EPIPE);
  EXPECT_EQ(destination.sizes, (std::vector<std::size_t>{kPiece, kPiece}));
}

TEST(DocumentSink, DecimalAsPrintfWritesIt) {
  // 64 bits wherever long is narrower (Windows).
  const std::int64_t cases[] = {0, 7, 10, 99, 100, 12345, -1, -450, INT32_MAX + 5LL, INT64_MAX, INT64_MIN};
  for (std::int64_t value : cases) {
    char room[kMaxDecimalBytes];
    char* end = writeDecimal(room, value);
    EXPECT_EQ(std::string(room, end), std::to_string(value));
  }
  // Each count of digits at its edges, either sign.
  for (std::int64_t power = 1; power <= INT64_MAX / 10; power *= 10) {
    for (std::int64_t value : {power - 1, power, power + 1, 10 * power - 1, -power, -(10 * power - 1)}) {
      char room[kMaxDecimalBytes];
      char* end = writeDecimal(room, value);
      EXPECT_EQ(std::string(room, end), std::to_string(value));
    }
  }
}

}  // namespace
}  // namespace tavox
