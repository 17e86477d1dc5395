// The floor for any program that writes a document of a given size: it
// only writes that many bytes to standard output, in 64 KiB pieces, and
// does nothing else.  Usage: write_only BYTES
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_only BYTES\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long long remaining = std::strtoull(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "write_only: not a byte count: %s\n", argv[1]);
    return 2;
  }
  static char piece[1 << 16];
  std::memset(piece, 'x', sizeof piece);
  while (remaining > 0) {
    size_t size = remaining < sizeof piece ? static_cast<size_t>(remaining) : sizeof piece;
    ssize_t n = ::write(STDOUT_FILENO, piece, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::perror("write_only");
      return 1;
    }
    remaining -= static_cast<unsigned long long>(n);
  }
  return 0;
}
