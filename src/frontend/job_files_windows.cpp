/*
 * Answers the job's file questions with the wide Windows calls, converting names from UTF-8 on the
 * way in and back on the way out. An empty wide name is treated as a failure before any system
 * call is made with it.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "frontend/job_files.h"
#include "frontend/utf16.h"

namespace tavox::jobfiles {

char separator() { return '\\'; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAbsolute(std::string_view name) {
  if (!name.empty() && isSeparator(name[0])) return true;
  // A drive letter: "C:\a", and "C:a", which the current directory of
  // that drive resolves, not the job directory.
  const bool letter = name.size() >= 2 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  // `letter` is false for a name shorter than two characters, so name[1] is not read then.
  return letter && name[1] == ':';
}

bool exists(const std::string& path) {
  const std::wstring name = utf16(path);
  return !name.empty() && ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> matchingFiles(const std::string& directory, const std::string& pattern) {
  std::vector<std::string> found;
  std::string search = directory;
  if (search.empty() || !isSeparator(search.back())) search += '\\';
  search += pattern;
  const std::wstring wideSearch = utf16(search);
  if (wideSearch.empty()) return found;
  WIN32_FIND_DATAW match;
  const HANDLE handle = ::FindFirstFileExW(wideSearch.c_str(), FindExInfoBasic, &match, FindExSearchNameMatch,
                                           nullptr, 0);
  if (handle == INVALID_HANDLE_VALUE) return found;
  // The first match is already in `match` when the loop begins, hence the test at the end. The
  // `continue` for a directory goes to that test too, so the search moves on.
  do {
    if ((match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    found.push_back(utf8(match.cFileName));
  } while (::FindNextFileW(handle, &match));
  ::FindClose(handle);
  std::sort(found.begin(), found.end());
  return found;
}

int openToCopy(const char* path, long long& size) {
  size = 0;
  const std::wstring name = utf16(path);
  if (name.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Binary mode leaves CR LF as two bytes, so the bytes read agree with the size reported below;
  // passThroughFile counts down from that size and reports an early end as an error.
  const int fd = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 info;
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR) {
    ::_close(fd);
    return -1;
  }
  if ((info.st_mode & _S_IFMT) == _S_IFREG) size = static_cast<long long>(info.st_size);
  return fd;
}

}  // namespace tavox::jobfiles
