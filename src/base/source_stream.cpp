#include "base/source_stream.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavox {

SourceStream::SourceStream(int fd, bool ownsFd) : fd_(fd), ownsFd_(ownsFd) {}

SourceStream::~SourceStream() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

std::unique_ptr<SourceStream> SourceStream::open(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<SourceStream>(fd, true);
}

void SourceStream::preload(const std::uint8_t* data, std::size_t size) {
  if (size > kCapacity) size = kCapacity;
  std::char_traits<char>::copy(reinterpret_cast<char*>(buffer_.get()), reinterpret_cast<const char*>(data), size);
  pos_ = 0;
  size_ = size;
}

std::size_t SourceStream::fillStart(const std::uint8_t** bytes, bool* whole) {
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
  if (textInBuffer()) return true;
  if (descriptorEnded_) return false;
  struct stat info;
  bool ready = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  if (!ready) {
    pollfd source{fd_, POLLIN, 0};
    ready = ::poll(&source, 1, 0) == 1 && (source.revents & (POLLIN | POLLHUP)) != 0;
  }
  if (!ready) return false;
  // The text has ended: what this read finds is only looked at, and its
  // failure is not the text's.
  ssize_t n;
  do n = ::read(fd_, buffer_.get(), kCapacity);
  while (n < 0 && errno == EINTR);
  pos_ = 0;
  size_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  return textInBuffer();
}

bool SourceStream::refill() {
  pos_ = 0;
  size_ = 0;
  return readMore();
}

bool SourceStream::readMore() {
  if (descriptorEnded_) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get() + size_, kCapacity - size_);
    if (n > 0) {
      size_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError_ = errno;
    descriptorEnded_ = true;
    return false;
  }
}

}  // namespace tavox
