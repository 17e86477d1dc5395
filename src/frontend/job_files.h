// What the print job needs of the file system, where POSIX and Windows
// differ (job_files_posix.cpp, job_files_windows.cpp; the build picks one):
// how names are joined, which names are absolute, how a pattern is matched
// (fnmatch over the directory's entries; FindFirstFileW, with Windows' own
// wildcard rules), and how a file to be copied is opened. Names are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavox::jobfiles {

// The separator a name is joined to its directory with: '/', or '\' on Windows.
char separator();
// Whether `c` separates directories in a name ('/', and '\' on Windows).
bool isSeparator(char c);
// Whether a name stands on its own rather than in the job directory ("/a";
// on Windows also "\a", "C:\a", "C:a" and "\\server\share\a").
bool isAbsolute(std::string_view name);
bool exists(const std::string& path);
// The names (without directory) of the files in `directory` that
// `pattern` matches, in name order; directories are skipped. None when the
// directory cannot be read.
std::vector<std::string> matchingFiles(const std::string& directory, const std::string& pattern);

// Opens a file to be copied, for reading: never waits for a writer (a
// FIFO opens at once) and refuses a directory. The descriptor, or -1;
// `size` is the file's size when it is a regular file, else 0.
int openToCopy(const char* path, long long& size);

}  // namespace tavox::jobfiles
