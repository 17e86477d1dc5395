// What the formatter and its command need from the operating system, in the
// one place where POSIX and Windows differ (system_posix.cpp,
// system_windows.cpp; the build picks one). File names and messages are
// UTF-8 on both; errors are errno values, a closed pipe is EPIPE on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tavox::system {

// The program's arguments as UTF-8 texts, argv[0] first. On Windows they
// come from the wide command line, since the narrow vector holds them in
// the ANSI code page, where Japanese names are lost.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  int count() const { return static_cast<int>(pointers_.size()); }
  const char* const* vector() const { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

// Makes the standard descriptors carry bytes as they are (Windows opens
// them in text mode, which turns every LF written into CR LF). Called
// before anything is read or written, help included.
void useBinaryStandardStreams();

// A write to a closed pipe fails with EPIPE instead of ending the process.
void reportClosedPipeAsError();

// Opens an existing file, by its UTF-8 name, for reading bytes: the
// descriptor, or -1 with errno set. A directory counts as an open error.
int openForReading(const char* path);

// Closes a descriptor this program opened.
void closeDescriptor(int fd);

// Reads up to `size` bytes, again after an interruption: the count, 0 at
// the end, -1 with errno set on failure.
std::ptrdiff_t readSome(int fd, void* buffer, std::size_t size);

// Whether a read of `fd` would return at once: a regular file, or a pipe or
// device that holds data or has ended. Never waits.
bool readableNow(int fd);

// Writes all `size` bytes, again after an interrupted or partial write.
// False when the descriptor refuses them, with errno telling why: EPIPE
// when the reader has gone, EIO for a write that made no progress and
// gave no reason. What was written before stays written.
bool writeAll(int fd, const char* data, std::size_t size);

// Moves a descriptor's position back to its start.
bool rewind(int fd);

// The modification time of an open file, or false.
bool modificationTime(int fd, std::time_t* when);

// The system's own words for an errno value ("No such file or directory").
std::string errorText(int error);

// The local time of `when` (TZ respected), or false when it has none.
bool localTime(std::time_t when, std::tm* parts);

// A new file open for reading and writing that no other program can find
// and that is gone once closed, however the process ends: the descriptor,
// or -1. POSIX: made in TMPDIR (else /tmp) and unlinked at once. Windows:
// made in the temporary directory with delete-on-close.
int openAnonymousTemporaryFile();

// True when `fd` is a terminal a person types at (on Windows a console:
// the null device is not one, although the C library says it is).
bool isInteractive(int fd);

}  // namespace tavox::system
