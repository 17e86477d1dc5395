#include "frontend/file_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_name.h"
#include "formatter/formatter.h"
#include "frontend/message_box.h"
#include "frontend/message_log.h"
#include "frontend/texts.h"

namespace tavox {

namespace {

constexpr char kGuard[kGuardBytes] = {'T', 'A', 'V', 'X', '\0'};

struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// The line scan, run once to count the lines and once to fill the table:
// calls `line(start, endOfLine)` for every line (CR, LF or CR LF ends one).
template <typename Line>
void scanLines(char* text, Line line) {
  char* start = text;
  char* p = text;
  while (*p != '\0') {
    if (*p == '\r' || *p == '\n') {
      char* end = p;
      p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
      line(start, end);
      start = p;
    } else {
      ++p;
    }
  }
  if (p != start) line(start, nullptr);
}

}  // namespace

void* guardedAlloc(std::size_t size, int tag) {
  if (size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kGuardedHeaderBytes + size + kGuardBytes));
  if (block == nullptr) return nullptr;
  std::int32_t header[2] = {static_cast<std::int32_t>(tag), static_cast<std::int32_t>(size)};
  std::memcpy(block, header, sizeof header);
  std::memcpy(block + kGuardedHeaderBytes + size, kGuard, kGuardBytes);
  return block + kGuardedHeaderBytes;
}

void guardedFree(void* data) {
  if (data == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(data) - kGuardedHeaderBytes;
  std::int32_t header[2];
  std::memcpy(header, block, sizeof header);
  if (std::memcmp(block + kGuardedHeaderBytes + static_cast<std::uint32_t>(header[1]), kGuard, kGuardBytes) != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "INDEX=%d, SIZE=%d", static_cast<int>(header[0]), static_cast<int>(header[1]));
    showMessageBox(text, texts::heapFailedTitle);
  }
  std::free(block);
}

int loadTextFile(const char* fileName, int& loadedLines, char**& lineTable, int tag, MessageLog& log) {
  loadedLines = 0;
  lineTable = nullptr;
  if (tag < 0) tag = -tag;

  OpenFile file;
  do file.fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (file.fd < 0 && errno == EINTR);
  struct stat info;
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    log.message("CreateFile(%s) error.", fileName);
    return 0;
  }
  // Only a regular file has a size; anything else is read as empty, and
  // never waited for.
  long long size = S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : 0;
  if (size == 0) return 1;

  auto* text = static_cast<char*>(size < INT32_MAX ? guardedAlloc(static_cast<std::size_t>(size) + 1, tag) : nullptr);
  if (text == nullptr) {
    log.message("HeapAlloc(%lld) error.", size);
    return 0;
  }
  // One read for the whole size where the system allows it; a failed read
  // gives 0, a short one 1, the result the error message reports.
  long long got = 0;
  int result = 1;
  while (got < size) {
    ssize_t n = ::read(file.fd, text + got, static_cast<std::size_t>(size - got));
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0) result = 0;
    if (n <= 0) break;
    got += n;
  }
  if (got < size) {
    file.close();
    guardedFree(text);
    log.message("ReadFile(%s)=%d error.", fileName, result);
    return 0;
  }
  text[size] = '\0';
  file.close();

  int count = 0;
  scanLines(text, [&](char*, char*) { ++count; });
  if (count == 0) {
    guardedFree(text);
    return 1;
  }
  std::size_t tableBytes = (static_cast<std::size_t>(count) + 1) * sizeof(char*);
  auto** table = static_cast<char**>(guardedAlloc(tableBytes, tag));
  if (table == nullptr) {
    guardedFree(text);
    log.message("HeapAlloc(%zu) error.", tableBytes);
    return 0;
  }
  int k = 0;
  scanLines(text, [&](char* start, char* end) {
    table[k++] = start;
    if (end != nullptr) *end = '\0';
  });
  table[k] = nullptr;
  loadedLines = count;
  lineTable = table;
  return 1;
}

void releaseTextFile(char** lineTable) {
  if (lineTable == nullptr) return;
  guardedFree(lineTable[0]);
  guardedFree(lineTable);
}

bool passThroughFile(const char* fileName, DocumentSink& document, MessageLog& log) {
  int count = 0;
  char** table = nullptr;
  if (loadTextFile(fileName, count, table, -1, log) == 0) return false;
  if (count == 0) return true;
  bool postscript = false;
  std::string name(displayName(fileName));
  const char* first = table[0];
  if (first[0] == '%' && (first[1] == '%' || first[1] == '!')) {
    postscript = true;
    log.message("%s", name.c_str());
    for (int i = 0; i < count; ++i) {
      document.put(std::string_view(table[i]));
      document.put('\n');
    }
  } else {
    log.message("%s isn't PostScript file.", name.c_str());
  }
  releaseTextFile(table);
  return postscript;
}

}  // namespace tavox
