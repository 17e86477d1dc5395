// The test support on Windows, where there are no memory files: the
// system layer's anonymous temporary file, gone once closed.
#include <stdexcept>

#include "base/system.h"
#include "support/test_support.h"

namespace tavox::test {

int memoryFile(const std::string& bytes) {
  const int fd = system::openAnonymousTemporaryFile();
  if (fd < 0) throw std::runtime_error("no temporary file");
  if (!system::writeAll(fd, bytes.data(), bytes.size()) || !system::rewind(fd))
    throw std::runtime_error("temporary file not written");
  return fd;
}

}  // namespace tavox::test
