/*
 * Answers the job's file questions with POSIX calls: names are joined and recognized by '/',
 * patterns are matched with fnmatch over a directory's entries, and files are opened without
 * waiting. Failures come back as an empty list, false or -1.
 */
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frontend/job_files.h"

namespace tavox::jobfiles {

namespace {

bool isDirectory(const std::string& path) {
  // stat follows links, so a link to a directory counts as a directory, while a link that leads
  // nowhere does not.
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

char separator() { return '/'; }

bool isSeparator(char c) { return c == '/'; }

bool isAbsolute(std::string_view name) { return !name.empty() && name[0] == '/'; }

bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> matchingFiles(const std::string& directory, const std::string& pattern) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return found;
  const std::string prefix = directory == "/" ? directory : directory + "/";
  while (dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // FNM_NOESCAPE is not given, so a backslash in the pattern escapes the next character, as
    // selectionFromPaths writes it.
    if (::fnmatch(pattern.c_str(), name, FNM_PERIOD) != 0) continue;
    if (!isDirectory(prefix + name)) found.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

int openToCopy(const char* path, long long& size) {
  size = 0;
  int fd;
  do fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  // Asks about the open descriptor rather than the path, so the answer holds for the very file
  // that will be read.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Only a regular file has a size; anything else is taken as empty.
  if (S_ISREG(info.st_mode)) size = static_cast<long long>(info.st_size);
  return fd;
}

}  // namespace tavox::jobfiles
