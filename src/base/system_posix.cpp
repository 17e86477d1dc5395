// The system layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/system.h"

namespace tavox::system {

// The pointers are argv's own and texts_ stays empty, so argv must outlive this object.
ProgramArguments::ProgramArguments(int argc, char** argv) {
  pointers_.assign(argv, argv + argc);
}

void useBinaryStandardStreams() {}  // descriptors carry bytes as they are

void reportClosedPipeAsError() { std::signal(SIGPIPE, SIG_IGN); }

int openForReading(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  // open() accepts a directory for reading, so the type has to be checked on the descriptor.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    // Set after the close, which may change errno itself.
    errno = EISDIR;
    return -1;
  }
  return fd;
}

void closeDescriptor(int fd) { ::close(fd); }

std::ptrdiff_t readSome(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool readableNow(int fd) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return true;
  pollfd source{fd, POLLIN, 0};
  // The timeout of 0 makes poll answer at once. POLLHUP without POLLIN counts too: the writers
  // have gone, and a read returns 0 without waiting.
  return ::poll(&source, 1, 0) == 1 && (source.revents & (POLLIN | POLLHUP)) != 0;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // no progress and no reason: do not spin
      errno = EIO;
      return false;
    }
    // After a partial write, say 4096 of 10000 bytes, the loop goes on with the remaining 5904.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool modificationTime(int fd, std::time_t* when) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  *when = info.st_mtime;
  return true;
}

std::string errorText(int error) {
  char words[256];
  // This form of strerror_r returns the text's address, which may lie outside words, so the result
  // is what gets copied into the string.
  return ::strerror_r(error, words, sizeof words);
}

bool localTime(std::time_t when, std::tm* parts) { return ::localtime_r(&when, parts) != nullptr; }

int openAnonymousTemporaryFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/tavox-contents-XXXXXX";
  // mkostemp replaces the X's in place, so pattern then holds the real name that unlink needs. The
  // file itself lives on until its descriptor is closed.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

bool isInteractive(int fd) { return ::isatty(fd) != 0; }

}  // namespace tavox::system
