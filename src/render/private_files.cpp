#include "render/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "base/descriptor_write.h"

namespace tavox::render {

namespace {

std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The permission bits a file created now would get: 0666 less the umask,
// read without changing it (umask() would, for every thread at once).
mode_t newFileMode() {
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

}  // namespace

std::string temporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

std::optional<PrivateDirectory> PrivateDirectory::create(std::string& error) {
  std::string pattern = temporaryDirectory() + "/tavox-render-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {
    error = failure("cannot make a temporary directory in", temporaryDirectory());
    return std::nullopt;
  }
  return PrivateDirectory(name.data());
}

PrivateDirectory::~PrivateDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PrivateDirectory::writeFile(const std::string& name, const std::string& text,
                                 std::string& error) const {
  std::string path = path_ + "/" + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = failure("cannot write", path);
    return false;
  }
  bool ok = writeAll(fd, text.data(), text.size());
  if (!ok) error = failure("cannot write", path);
  if (::close(fd) != 0 && ok) {
    error = failure("cannot write", path);
    ok = false;
  }
  return ok;
}

std::optional<PendingFile> PendingFile::beside(const std::string& target, std::string& error) {
  std::filesystem::path where(target);
  std::string dir = where.has_parent_path() ? where.parent_path().string() : ".";
  std::string pattern = dir + "/." + where.filename().string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = failure("cannot write a file in", dir);
    return std::nullopt;
  }
  ::close(fd);
  return PendingFile(name.data());
}

PendingFile::~PendingFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool PendingFile::commit(const std::string& target, std::string& error) {
  struct stat existing;
  mode_t mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0 && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!ok || ::rename(path_.c_str(), target.c_str()) != 0) {
    error = failure("cannot write", target);
    return false;
  }
  path_.clear();
  return true;
}

bool copyFileTo(const std::string& path, int fd, std::string& error) {
  int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = failure("cannot read", path);
    return false;
  }
  constexpr std::size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> buffer(new char[kBlock]);
  for (;;) {
    ssize_t n = ::read(in, buffer.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = failure("cannot read", path);
      ::close(in);
      return false;
    }
    if (n == 0) break;
    if (!writeAll(fd, buffer.get(), static_cast<std::size_t>(n))) {
      error = std::string("cannot write the PDF to standard output: ") + std::strerror(errno);
      ::close(in);
      return false;
    }
  }
  ::close(in);
  return true;
}

}  // namespace tavox::render
