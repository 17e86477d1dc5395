/*
 * Reads a descriptor through one buffer, where the bytes from pos_ up to size_ are still
 * undelivered. Every ordinary read goes through readMore, which remembers the end or a failure;
 * the look past a Ctrl-Z reads on its own.
 */
#include "base/source_stream.h"

#include <cerrno>
#include <string>

#include "base/system.h"

namespace tavox {

SourceStream::SourceStream(int fd, bool ownsFd) : fd_(fd), ownsFd_(ownsFd) {}

SourceStream::~SourceStream() {
  if (ownsFd_ && fd_ >= 0) system::closeDescriptor(fd_);
}

std::unique_ptr<SourceStream> SourceStream::open(const char* path) {
  const int fd = system::openForReading(path);
  if (fd < 0) return nullptr;
  return std::make_unique<SourceStream>(fd, true);
}

void SourceStream::preload(const std::uint8_t* data, std::size_t size) {
  if (size > kCapacity) size = kCapacity;
  std::char_traits<char>::copy(reinterpret_cast<char*>(buffer_.get()), reinterpret_cast<const char*>(data), size);
  pos_ = 0;
  size_ = size;
}

std::size_t SourceStream::fillStart(const std::uint8_t** bytes, bool* whole) {
  // The capacity is tested first: with a full buffer readMore would ask for 0 bytes, get 0 and
  // take that for the end.
  while (size_ < kCapacity && readMore()) {
  }
  *bytes = buffer_.get() + pos_;
  *whole = descriptorEnded_;
  return size_ - pos_;
}

bool SourceStream::textAfterCtrlZ() {
  if (!endedAtCtrlZ_) return false;
  auto textInBuffer = [&] {
    for (std::size_t k = pos_; k < size_; ++k)
      if (buffer_[k] != kCtrlZ) return true;
    return false;
  };
  // The buffer is searched before the read below overwrites it.
  if (textInBuffer()) return true;
  if (descriptorEnded_) return false;
  if (!system::readableNow(fd_)) return false;
  // The text has ended: what this read finds is only looked at, and its
  // failure is not the text's.
  const std::ptrdiff_t n = system::readSome(fd_, buffer_.get(), kCapacity);
  pos_ = 0;
  size_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  return textInBuffer();
}

// get() calls this only when pos_ equals size_, so emptying the buffer loses nothing.
bool SourceStream::refill() {
  pos_ = 0;
  size_ = 0;
  return readMore();
}

bool SourceStream::readMore() {
  if (descriptorEnded_) return false;
  // Appends after size_, so preloaded bytes stay in front when fillStart tops up the buffer.
  const std::ptrdiff_t n = system::readSome(fd_, buffer_.get() + size_, kCapacity - size_);
  if (n > 0) {
    size_ += static_cast<std::size_t>(n);
    return true;
  }
  if (n < 0) readError_ = errno;
  descriptorEnded_ = true;
  return false;
}

}  // namespace tavox
