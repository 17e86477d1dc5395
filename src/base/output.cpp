#include "base/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "base/descriptor_write.h"
#include "base/system.h"

namespace tavox {

namespace {

// Formats into a stack buffer, or into heap storage for a longer piece, and
// hands the whole text to `deliver`: nothing is ever cut.
template <typename Deliver>
void formatWhole(const char* format, va_list args, Deliver deliver) {
  char small[12800];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof small) {
    deliver(std::string_view(small, static_cast<std::size_t>(n)));
    return;
  }
  std::vector<char> large(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(large.data(), large.size(), format, args);
  deliver(std::string_view(large.data(), static_cast<std::size_t>(n)));
}

// 0 when every byte was written, else the errno value of the failure.
int writeAllOrError(int fd, const char* data, std::size_t size) { return writeAll(fd, data, size) ? 0 : errno; }

}  // namespace

std::string_view stripOneLineFeed(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

namespace {

// Decimal digits of value, right-aligned in at least `width` columns, ending at `end`.
char* formatDecimal(std::int64_t value, int width, char* begin, char* end) {
  char* p = end;
  std::uint64_t magnitude = value < 0 ? 0U - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  while (end - p < width && p > begin) *--p = ' ';
  return p;
}

}  // namespace

void DocumentSink::putInt(std::int64_t value, int width) {
  char digits[48];
  char* end = digits + sizeof digits;
  char* begin = formatDecimal(value, width, digits, end);
  put(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

void DocumentSink::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatWhole(format, args, [this](std::string_view text) { put(text); });
  va_end(args);
}

void DocumentSink::putAcross(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), kCapacity - used_);
    std::char_traits<char>::copy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ == kCapacity) deliverPiece();
  }
}

void DocumentSink::deliverPiece() {
  deliver(buffer_.get(), kCapacity);
  used_ -= kCapacity;
  std::memmove(buffer_.get(), buffer_.get() + kCapacity, used_);
}

void DocumentSink::flush() {
  if (used_ == 0) return;
  deliver(buffer_.get(), used_);
  used_ = 0;
}

void DocumentSink::deliver(const char* data, std::size_t size) {
  if (writeError_ == 0) writeError_ = destination_.write(data, size);
}

void MessageSink::diagnostic(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatWhole(format, args, [this](std::string_view text) { destination_.diagnostic(text); });
  va_end(args);
}

void MessageSink::readError(const char* what, int error) {
  diagnostic("tavox: %s read error: %s\n", what, system::errorText(error).c_str());
}

int FdDocumentDestination::write(const char* data, std::size_t size) { return writeAllOrError(fd_, data, size); }

// A message that cannot be written has nowhere else to go.
void FdMessageDestination::diagnostic(std::string_view text) { (void)writeAll(fd_, text.data(), text.size()); }

}  // namespace tavox
