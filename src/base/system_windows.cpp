// The system layer on Windows: names and arguments in UTF-8 through the
// wide interfaces, descriptors in binary mode, a closed pipe said as EPIPE.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <random>

#include "base/system.h"

namespace tavox::system {

namespace {

std::wstring wide(const char* text) {
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring result(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, result.data(), n);
  result.pop_back();  // the terminator
  return result;
}

std::string utf8(const wchar_t* text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string result(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), n, nullptr, nullptr);
  result.pop_back();
  return result;
}

// The pipe's reader has gone: Windows says so in the last error, and the C
// library turns it into EINVAL.
bool readerHasGone() {
  const DWORD error = ::GetLastError();
  return error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_BROKEN_PIPE;
}

// The C library's reads and writes take an unsigned int count.
unsigned int pieceSize(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size); }

// A console shows text in its own code page, not UTF-8: what goes to one
// is written as UTF-16, so that Japanese names read as they are in cmd
// and PowerShell whatever the code page.
bool writeToConsole(HANDLE console, const char* data, std::size_t size) {
  while (size > 0) {
    // A piece ends before a character's continuation bytes, never among them.
    std::size_t piece = std::min<std::size_t>(size, 1 << 20);
    while (piece < size && piece > 0 && (static_cast<unsigned char>(data[piece]) & 0xC0) == 0x80) --piece;
    if (piece == 0) piece = std::min<std::size_t>(size, 1 << 20);
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(piece), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(piece), text.data(), n);
    for (std::size_t done = 0; done < text.size();) {
      DWORD written = 0;
      const auto count = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 16384));
      if (!::WriteConsoleW(console, text.data() + done, count, &written, nullptr) || written == 0) {
        errno = EIO;
        return false;
      }
      done += written;
    }
    data += piece;
    size -= piece;
  }
  return true;
}

}  // namespace

ProgramArguments::ProgramArguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wideArguments = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (wideArguments == nullptr) {
    pointers_.assign(argv, argv + argc);
    return;
  }
  for (int i = 0; i < n; ++i) texts_.push_back(utf8(wideArguments[i]));
  ::LocalFree(wideArguments);
  for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

void useBinaryStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
}

void reportClosedPipeAsError() {}  // writes to a closed pipe fail; nothing ends the process

int openForReading(const char* path) {
  const std::wstring name = wide(path);
  if (name.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 info;
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR) {
    ::_close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

void closeDescriptor(int fd) { ::_close(fd); }

std::ptrdiff_t readSome(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const int n = ::_read(fd, buffer, pieceSize(size));
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool readableNow(int fd) {
  struct _stat64 info;
  if (::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG) return true;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_PIPE) return false;
  DWORD available = 0;
  // A pipe whose writer has gone fails here: a read would end at once.
  if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
  return available > 0;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) return writeToConsole(handle, data, size);
  while (size > 0) {
    ::SetLastError(ERROR_SUCCESS);
    const int n = ::_write(fd, data, pieceSize(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (readerHasGone()) errno = EPIPE;
      return false;
    }
    if (n == 0) {  // no progress and no reason: do not spin
      errno = readerHasGone() ? EPIPE : EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool rewind(int fd) { return ::_lseeki64(fd, 0, SEEK_SET) == 0; }

bool modificationTime(int fd, std::time_t* when) {
  struct _stat64 info;
  if (::_fstat64(fd, &info) != 0) return false;
  *when = static_cast<std::time_t>(info.st_mtime);
  return true;
}

// The C library keeps the text in storage of the calling thread. Its table
// stops before the errors added for POSIX: ECANCELED (a print job's
// document stopped on the user's request) would be "Unknown error".
std::string errorText(int error) {
  if (error == ECANCELED) return "Operation canceled";
  return std::strerror(error);
}

bool localTime(std::time_t when, std::tm* parts) { return ::localtime_s(parts, &when) == 0; }

int openAnonymousTemporaryFile() {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH) return -1;
  std::random_device source;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[MAX_PATH + 64];
    std::swprintf(name, sizeof name / sizeof name[0], L"%lstavox-contents-%08x%08x", directory,
                  static_cast<unsigned>(source()), static_cast<unsigned>(source()));
    // Made exclusively, and deleted by the system when the last descriptor
    // closes, the process's end included.
    const int fd = ::_wopen(name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY,
                            _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool isInteractive(int fd) {
  DWORD mode = 0;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace tavox::system
