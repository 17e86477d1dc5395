#include "frontend/file_loader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_name.h"
#include "base/system.h"
#include "base/unique_fd.h"
#include "frontend/job_files.h"
#include "frontend/message_log.h"

namespace tavox {

namespace {

constexpr std::size_t kReadBytes = 1 << 16;

// Reads up to `want` bytes, again after an interruption or a short read.
// Returns how many arrived, or -1 when the read failed.
long long readUpTo(int fd, char* into, std::size_t want) {
  std::size_t got = 0;
  while (got < want) {
    const std::ptrdiff_t n = system::readSome(fd, into + got, want - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

// Turns a file's text into the job's: CR LF and a lone CR become LF, the
// text ends at a NUL byte, and the last line always ends with LF.
class LineEndCopier {
 public:
  explicit LineEndCopier(DocumentSink& document) : document_(document) {}

  // Copies one piece; false once the text has ended at a NUL byte.
  bool copy(std::string_view piece) {
    std::size_t at = 0;
    if (afterCr_ && !piece.empty() && piece[0] == '\n') at = 1;  // the LF of a CR LF split across reads
    afterCr_ = false;
    while (at < piece.size()) {
      const std::size_t stop = piece.find_first_of(std::string_view("\r\0", 2), at);
      const std::size_t end = stop == std::string_view::npos ? piece.size() : stop;
      if (end > at) {
        document_.put(piece.substr(at, end - at));
        lineOpen_ = piece[end - 1] != '\n';
      }
      if (stop == std::string_view::npos) break;
      if (piece[stop] == '\0') return false;
      document_.put('\n');
      lineOpen_ = false;
      at = stop + 1;
      if (at == piece.size()) {
        afterCr_ = true;
      } else if (piece[at] == '\n') {
        ++at;
      }
    }
    return true;
  }

  void finish() {
    if (lineOpen_) document_.put('\n');
    lineOpen_ = false;
  }

 private:
  DocumentSink& document_;
  bool afterCr_ = false;
  bool lineOpen_ = false;
};

}  // namespace

bool passThroughFile(const char* fileName, DocumentSink& document, MessageLog& log) {
  // Only a regular file has a size; anything else is taken as empty, and
  // never waited for. The file is read up to the size it had when opened.
  long long left = 0;
  const UniqueFd file(jobfiles::openToCopy(fileName, left));
  if (!file) {
    log.message("CreateFile(%s) error.", fileName);
    return false;
  }
  if (left == 0) return true;

  const std::unique_ptr<char[]> buffer(new char[kReadBytes]);
  // 0 for a read that failed, 1 for one that ended before the file's size.
  auto readFailed = [&](int result) {
    log.message("ReadFile(%s)=%d error.", fileName, result);
    return false;
  };
  auto readPiece = [&]() -> long long {
    const long long n = readUpTo(file.get(), buffer.get(), static_cast<std::size_t>(std::min<long long>(left, kReadBytes)));
    if (n > 0) left -= n;
    return n;
  };

  long long n = readPiece();
  if (n < 0) return readFailed(0);
  if (n == 0) return readFailed(1);
  if (buffer[0] == '\0') return true;  // no text at all
  const std::string name(displayName(fileName));
  if (!(buffer[0] == '%' && n >= 2 && (buffer[1] == '%' || buffer[1] == '!'))) {
    log.message("%s isn't PostScript file.", name.c_str());
    return false;
  }
  log.message("%s", name.c_str());
  LineEndCopier copier(document);
  bool more = copier.copy({buffer.get(), static_cast<std::size_t>(n)});
  while (more && left > 0) {
    n = readPiece();
    if (n <= 0) {
      copier.finish();
      return readFailed(n < 0 ? 0 : 1);
    }
    more = copier.copy({buffer.get(), static_cast<std::size_t>(n)});
  }
  copier.finish();
  return true;
}

}  // namespace tavox
