// The formatter's two channels: the PostScript document and the messages.
// The formatter never chooses a destination itself; the host binds both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tavox {

// Where the document's bytes go (standard output, a print job, a test buffer).
class DocumentDestination {
 public:
  virtual ~DocumentDestination() = default;
  // Delivers all `size` bytes and returns 0, or returns the errno value that
  // says why they could not all be delivered (EPIPE for a reader that went
  // away). After one failure the formatter writes nothing more and ends the
  // run with a failing result.
  virtual int write(const char* data, std::size_t size) = 0;
};

// Where diagnostic messages go. Each call carries one formatted message,
// exactly as formatted (a trailing line feed included); a log-style host
// strips it with stripOneLineFeed.
class MessageDestination {
 public:
  virtual ~MessageDestination() = default;
  virtual void diagnostic(std::string_view text) = 0;
};

// Removes exactly one trailing line feed, as a one-entry-per-line log wants it.
std::string_view stripOneLineFeed(std::string_view text);

// The longest decimal text of a 64-bit integer: a sign and 19 digits.
constexpr std::size_t kMaxDecimalBytes = 20;

// Writes value in decimal, as "%d" writes it, at `at`, which has room for
// kMaxDecimalBytes; returns the end of what it wrote.
inline char* writeDecimal(char* at, std::int64_t value) {
  // Two digits at a time from a table of the pairs "00" to "99"; the usual
  // numbers (pages, lines, columns) have fewer than five digits, counted
  // without a division.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  std::uint64_t magnitude = value < 0 ? 0U - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (value < 0) *at++ = '-';
  int digits = magnitude < 10 ? 1 : magnitude < 100 ? 2 : magnitude < 1000 ? 3 : 4;
  for (std::uint64_t rest = magnitude / 10000; rest != 0; rest /= 10) ++digits;
  char* const end = at + digits;
  char* p = end;
  while (magnitude >= 100) {
    const char* pair = kPairs + 2 * (magnitude % 100);
    magnitude /= 100;
    p -= 2;
    p[0] = pair[0];
    p[1] = pair[1];
  }
  if (magnitude >= 10) {
    p -= 2;
    p[0] = kPairs[2 * magnitude];
    p[1] = kPairs[2 * magnitude + 1];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  return end;
}

// Buffered document channel. Pieces reach the destination in call order;
// buffering only changes how many write calls carry them. The first failed
// write is remembered; from then on pieces are dropped, and writers check
// failed() at their natural stopping points (a page, a block of input).
class DocumentSink {
 public:
  // Every write but the last of a flush carries exactly this many bytes,
  // whole pages of the page cache: writes of other sizes cost the kernel
  // more. It is also the most reserve() gives at once.
  static constexpr std::size_t kCapacity = 1 << 16;

  explicit DocumentSink(DocumentDestination& destination) : destination_(destination) {}
  DocumentSink(const DocumentSink&) = delete;
  DocumentSink& operator=(const DocumentSink&) = delete;
  ~DocumentSink() { flush(); }

  void put(std::string_view text) {
    if (text.size() >= kCapacity - used_) {
      putAcross(text);
      return;
    }
    std::char_traits<char>::copy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put(char c) {
    buffer_[used_++] = c;
    if (used_ == kCapacity) deliverPiece();
  }
  // Room for n bytes (at most kCapacity) written directly; commit() says how
  // many were used. The buffer holds twice kCapacity, so the room is always
  // there; what passes kCapacity waits for the next piece.
  char* reserve(std::size_t /*n*/) { return buffer_.get() + used_; }
  void commit(std::size_t n) {
    used_ += n;
    if (used_ >= kCapacity) deliverPiece();
  }
  // Decimal integer, as "%d" writes it.
  void putInt(std::int64_t value) {
    char* const start = reserve(kMaxDecimalBytes);
    commit(static_cast<std::size_t>(writeDecimal(start, value) - start));
  }
  // Decimal integer right-aligned in `width` columns, as "%4d" writes it.
  void putInt(std::int64_t value, int width);
  // Two lower-case hexadecimal digits, as "%02x" writes it.
  void putHex2(unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    put(kDigits[(value >> 4) & 15]);
    put(kDigits[value & 15]);
  }
  // printf-style piece for the rare, irregular lines; any length is delivered whole.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Delivers what is buffered, whatever its size.
  void flush();
  bool failed() const { return writeError_ != 0; }
  // The errno value of the first failed write, 0 while every write succeeded.
  int writeError() const { return writeError_; }

 private:
  void putAcross(std::string_view text);
  // Delivers the first kCapacity bytes and moves what follows them to the front.
  void deliverPiece();
  void deliver(const char* data, std::size_t size);

  DocumentDestination& destination_;
  int writeError_ = 0;
  // Fewer than kCapacity bytes wait here between calls.
  std::unique_ptr<char[]> buffer_{new char[2 * kCapacity]};
  std::size_t used_ = 0;
};

// Message channel: each call formats one whole message for the host's
// destination.
class MessageSink {
 public:
  explicit MessageSink(MessageDestination& destination) : destination_(destination) {}
  // One message on the diagnostic stream.
  void diagnostic(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "tavox: WHAT read error: REASON": a read of `what` failed with `error`.
  void readError(const char* what, int error);

 private:
  MessageDestination& destination_;
};

// Destinations for the command-line binding and for tests.
class FdDocumentDestination : public DocumentDestination {
 public:
  explicit FdDocumentDestination(int fd) : fd_(fd) {}
  int write(const char* data, std::size_t size) override;

 private:
  int fd_;
};

// Destinations that keep what they receive in memory, for hosts that want
// the document or the messages as text.
class StringDocumentDestination : public DocumentDestination {
 public:
  int write(const char* data, std::size_t size) override {
    text.append(data, size);
    return 0;
  }
  std::string text;
};

class StringMessageDestination : public MessageDestination {
 public:
  void diagnostic(std::string_view message) override { text.append(message); }
  std::string text;
};

class FdMessageDestination : public MessageDestination {
 public:
  explicit FdMessageDestination(int fd) : fd_(fd) {}
  void diagnostic(std::string_view text) override;

 private:
  int fd_;
};

}  // namespace tavox
