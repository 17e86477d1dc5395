/*
 * Finds where output is to land and manages the temporary files it passes through. A target is
 * first resolved to a real file or a write-through name. For a real file, a pending file is made
 * beside the resolved path, filled through its descriptor and renamed over the target by commit;
 * for the other kind, copyFileTo sends finished bytes to an open descriptor. The directory and
 * pending-file objects own what they create, and their destructors remove it unless it was moved
 * away or committed.
 */
#include "render/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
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

// Reads errno, so it must be called before any other call can change it; callers with a reason of
// their own set errno first.
std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The permission bits a file created now would get: 0666 less the umask,
// read without changing it (umask() would, for every thread at once).
mode_t newFileMode() {
  // Stands when the status file can't be read or has no such line, giving 0644.
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      // Base 8, with the leading tab skipped: "0027" gives 027, and 0666 less that is 0640.
      mask = static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

}  // namespace

std::string temporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) return "/tmp";
  // A relative value is joined to the working directory: "-x" in /work becomes "/work/-x".
  if (*dir == '/') return dir;
  std::error_code ignored;
  std::string here = std::filesystem::current_path(ignored).string();
  return (here.empty() ? std::string("/") : here + "/") + dir;
}

std::optional<OutputTarget> resolveOutputTarget(const std::string& path, std::string& error) {
  // What the name leads to, however: a pipe behind /dev/stdout's links has
  // no name of its own to follow, but opening the name reaches it.
  struct stat reached;
  if (::stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode) && !S_ISDIR(reached.st_mode))
    return OutputTarget{path, true};
  // Links are followed by hand because a rename onto a link would replace the link, not the file
  // it leads to.
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat info;
    if (::lstat(at.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        error = failure("cannot write", path);
        return std::nullopt;
      }
      // Also reached through a link whose end doesn't exist yet: that end is then the file to
      // make.
      break;  // a new file
    }
    if (S_ISLNK(info.st_mode)) {
      std::vector<char> to(PATH_MAX + 1);
      // Forty links are followed; one more counts as a loop and fails with ELOOP.
      ssize_t n = links < 40 ? ::readlink(at.c_str(), to.data(), PATH_MAX) : -1;
      if (n < 0) {
        if (links >= 40) errno = ELOOP;
        error = failure("cannot write", path);
        return std::nullopt;
      }
      std::string next(to.data(), static_cast<std::size_t>(n));
      std::filesystem::path where(at);
      // A relative link counts from its own directory: /a/x.pdf leading to ../b.pdf gives
      // /a/../b.pdf.
      at = next[0] == '/' || !where.has_parent_path() ? next : where.parent_path().string() + "/" + next;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      error = failure("cannot write", path);
      return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) return OutputTarget{path, true};
    break;
  }
  std::filesystem::path where(at);
  std::string dir = where.has_parent_path() ? where.parent_path().string() : ".";
  // Replacing a file by rename needs write and search permission on its directory, not on the
  // file.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = failure("cannot write a file in", dir);
    return std::nullopt;
  }
  return OutputTarget{at, false};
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
  // A moved-from object has an empty path, so only the last owner removes the directory.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PrivateDirectory::writeFile(const std::string& name, const std::string& text,
                                 std::string& error) const {
  std::string path = path_ + "/" + name;
  // O_EXCL makes a name already present an error, so each name can be written once.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = failure("cannot write", path);
    return false;
  }
  bool ok = writeAll(fd, text.data(), text.size());
  if (!ok) error = failure("cannot write", path);
  // A close error is reported only if writing succeeded, so the first message stays.
  if (::close(fd) != 0 && ok) {
    error = failure("cannot write", path);
    ok = false;
  }
  return ok;
}

std::optional<PendingFile> PendingFile::beside(const std::string& target, std::string& error) {
  std::filesystem::path where(target);
  std::string dir = where.has_parent_path() ? where.parent_path().string() : ".";
  // In the target's own directory, since rename can't cross file systems.
  std::string pattern = dir + "/.tavox-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = failure("cannot write a file in", dir);
    return std::nullopt;
  }
  return PendingFile(name.data(), fd);
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool PendingFile::commit(const std::string& target, std::string& error) {
  struct stat existing;
  // A replaced file keeps its permission bits; only a new one gets the umask's mode.
  mode_t mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();
  // Synced before the rename, so that the target's name isn't given to data still unwritten.
  bool ok = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
  if (::close(fd_) != 0) ok = false;
  // Cleared even when close failed, so the destructor doesn't close the number again.
  fd_ = -1;
  if (!ok || ::rename(path_.c_str(), target.c_str()) != 0) {
    error = failure("cannot write", target);
    return false;
  }
  // The temporary name is gone now; on the failure path above it stays set, and the destructor
  // unlinks it.
  path_.clear();
  return true;
}

bool copyFileTo(int from, int to, const std::string& toName, std::string& error) {
  constexpr std::size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> buffer(new char[kBlock]);
  for (off_t at = 0;;) {
    // Reading at an explicit offset starts at byte 0 wherever the descriptor's position was left,
    // and doesn't move it.
    ssize_t n = ::pread(from, buffer.get(), kBlock, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the rendered PDF: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    if (!writeAll(to, buffer.get(), static_cast<std::size_t>(n))) {
      error = "cannot write " + toName + ": " + std::strerror(errno);
      return false;
    }
    at += n;
  }
  return true;
}

}  // namespace tavox::render
