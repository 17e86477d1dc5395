// A source read as text: CR LF arrives as LF, a lone CR stays, and a byte 26
// (Ctrl-Z) ends the input, for files and standard input alike, so that text
// written on DOS or Windows prints the same. One byte can be pushed back.
// A read that fails ends the input too, and the stream keeps its reason, so
// that what came before still prints and the failure is still said.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavox {

class SourceStream {
 public:
  static constexpr int kEnd = -1;

  // Takes ownership of `fd` when `ownsFd` is set.
  SourceStream(int fd, bool ownsFd);
  ~SourceStream();
  SourceStream(const SourceStream&) = delete;
  SourceStream& operator=(const SourceStream&) = delete;

  // Opens a file for reading. A directory, or anything that is not a regular
  // file or a character device / pipe we can read, counts as an open error.
  static std::unique_ptr<SourceStream> open(const char* path);

  // Next byte 0..255, or kEnd.
  int get() {
    if (pushedBack_ >= 0) {
      int c = pushedBack_;
      pushedBack_ = -1;
      return c;
    }
    if (ended_) return kEnd;
    if (pos_ == size_ && !refill()) return endInput();
    int c = buffer_[pos_++];
    if (c == '\r') {
      if (pos_ == size_ && !refill()) {
        ended_ = true;  // no second read after the end (a terminal would wait for more)
        return '\r';
      }
      if (buffer_[pos_] == '\n') {
        ++pos_;
        return '\n';
      }
      return '\r';
    }
    if (c == kCtrlZ) {
      endedAtCtrlZ_ = true;
      return endInput();
    }
    return c;
  }

  // Pushes back one byte (not kEnd); the next get() returns it.
  void unget(int c) {
    if (c >= 0) pushedBack_ = c;
  }

  // The bytes buffered and not yet delivered, for readers that take a run of
  // plain bytes at once. Empty while a byte is pushed back or the input has
  // ended. The caller must not take CR or byte 26 this way, and consumes
  // what it took with consume().
  std::size_t available(const std::uint8_t** bytes) const {
    if (pushedBack_ >= 0 || ended_) return 0;
    *bytes = buffer_.get() + pos_;
    return size_ - pos_;
  }
  void consume(std::size_t n) { pos_ += n; }

  int fd() const { return fd_; }

  // The errno of the read that failed and ended the input; 0 when the input
  // came to its end or has not yet.
  int readError() const { return readError_; }

  // True when a byte 26 ended the input and a byte other than 26 follows
  // it (a file that merely ends in Ctrl-Z, or is padded with them, is
  // whole). It looks at the rest of the buffer and, when that holds
  // nothing more, at one more read, made only where it cannot wait: a
  // regular file, or another source that has bytes or its end ready, so
  // that a pipe or a terminal is never waited on. For after the last get().
  bool textAfterCtrlZ();

  // Bytes already read from the descriptor (a peek) that the stream delivers
  // first, with the same text-mode treatment. Only before the first get().
  void preload(const std::uint8_t* data, std::size_t size);

  // Reads until the buffer holds its whole capacity (64 KiB) or the source
  // has ended, and shows the raw bytes not yet delivered, without taking
  // them: the start of the source, to judge its code by. *whole is set when
  // they are all that is left of the source. Only before the first get().
  std::size_t fillStart(const std::uint8_t** bytes, bool* whole);

 private:
  bool refill();
  // Reads into the buffer after its first `size_` bytes; false at the end
  // of the source or when the read failed.
  bool readMore();
  int endInput() {
    ended_ = true;
    return kEnd;
  }

  static constexpr int kCtrlZ = 26;
  static constexpr std::size_t kCapacity = 1 << 16;
  int fd_;
  bool ownsFd_;
  bool ended_ = false;
  bool descriptorEnded_ = false;  // a read gave the end or failed: no further read
  bool endedAtCtrlZ_ = false;
  int readError_ = 0;
  int pushedBack_ = -1;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_{new std::uint8_t[kCapacity]};
};

}  // namespace tavox
