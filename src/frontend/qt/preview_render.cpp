#include "frontend/qt/preview_render.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/descriptor_write.h"
#include "formatter/formatter.h"
#include "base/output.h"
#include "pdf/pdf.h"

namespace tavox::gui {

namespace {

// A descriptor closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false when the close reported a failure (the last writes).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A new file of mode 0600 in the directory, by mkstemp; its path in `path`.
int createFile(const PrivateDirectory& directory, const char* stem, std::string& path) {
  std::string pattern = directory.file(std::string(stem) + "-XXXXXX");
  int fd = ::mkstemp(pattern.data());
  if (fd >= 0) path = pattern;
  return fd;
}

// Copies bytes [from, to) of `in` to `out`.
bool copyRange(int in, int out, std::uint64_t from, std::uint64_t to) {
  char buffer[1 << 16];
  while (from < to) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, to - from));
    ssize_t n = ::pread(in, buffer, want, static_cast<off_t>(from));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!writeAll(out, buffer, static_cast<std::size_t>(n))) return false;
    from += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The document's writes, noting whether every one reached the file.
class CheckedFileDocument : public DocumentDestination {
 public:
  CheckedFileDocument(int fd, const std::atomic<bool>& cancel) : fd_(fd), cancel_(cancel) {}
  int write(const char* data, std::size_t size) override {
    // A cancel ends the formatter's run at its next write.
    if (cancel_.load()) return ECANCELED;
    if (size > 0) wrote_ = true;
    if (ok_ && !writeAll(fd_, data, size)) {
      ok_ = false;
      error_ = errno;
    }
    return error_;
  }
  bool ok() const { return ok_; }
  bool wrote() const { return wrote_; }
  int error() const { return error_; }

 private:
  int fd_;
  const std::atomic<bool>& cancel_;
  bool ok_ = true;
  bool wrote_ = false;
  int error_ = 0;
};

}  // namespace

PrivateDirectory::PrivateDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavox-preview-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrivateDirectory::~PrivateDirectory() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::optional<DocumentOutline> outlineDocument(const std::string& path, int firstPages) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  DocumentOutline outline;
  // The page after the first ones: the (firstPages + 1)th "%%Page:" line.
  static constexpr std::string_view kPage = "\n%%Page:";
  std::string window;  // the bytes read, with the tail of the previous read kept for a comment cut in two
  std::uint64_t windowStart = 0;
  int seen = 0;
  char buffer[1 << 16];
  bool found = false;
  while (!found) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    window.append(buffer, static_cast<std::size_t>(n));
    std::size_t at = 0;
    while ((at = window.find(kPage, at)) != std::string::npos) {
      if (++seen == firstPages + 1) {
        outline.cut = windowStart + at + 1;
        found = true;
        break;
      }
      at += kPage.size();
    }
    std::size_t keep = std::min(window.size(), kPage.size() - 1);
    windowStart += window.size() - keep;
    window.erase(0, window.size() - keep);
  }
  if (!found) return std::nullopt;

  // The trailer, near the end.
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return std::nullopt;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t tailStart = size > 4096 ? size - 4096 : 0;
  std::string tail(static_cast<std::size_t>(size - tailStart), '\0');
  if (::pread(fd.get(), tail.data(), tail.size(), static_cast<off_t>(tailStart)) != static_cast<ssize_t>(tail.size()))
    return std::nullopt;
  std::size_t trailer = tail.rfind("\n%%Trailer\n");
  if (trailer == std::string::npos) return std::nullopt;
  outline.trailer = tailStart + trailer + 1;
  if (outline.trailer < outline.cut) return std::nullopt;
  std::size_t count = tail.find("\n%%Pages: ", trailer);
  if (count == std::string::npos) return std::nullopt;
  outline.pages = std::atoi(tail.c_str() + count + 10);
  if (outline.pages <= firstPages) return std::nullopt;
  return outline;
}

bool writeFirstPages(const std::string& path, const DocumentOutline& outline, const std::string& target) {
  Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  Descriptor out(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (in.get() < 0 || out.get() < 0) return false;
  struct stat info;
  if (::fstat(in.get(), &info) != 0) return false;
  return copyRange(in.get(), out.get(), 0, outline.cut) &&
         copyRange(in.get(), out.get(), outline.trailer, static_cast<std::uint64_t>(info.st_size)) && out.close();
}

PreviewResult renderPreview(const PreviewJob& job, const PrivateDirectory& directory, RenderControl& control,
                            const PreviewEvents& events) {
  PreviewResult result;
  if (!directory.ok()) {
    result.error = std::string("no private temporary directory: ") + std::strerror(errno);
    return result;
  }
  std::string document = job.passThroughDocument;
  if (document.empty() && job.arguments.empty()) {
    result.error = "no document to render";
    return result;
  }
  if (document.empty()) {
    Descriptor fd(createFile(directory, "job", document));
    if (fd.get() < 0) {
      result.error = std::string("cannot make a temporary file: ") + std::strerror(errno);
      return result;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : job.arguments) argv.push_back(argument.c_str());
    CheckedFileDocument out(fd.get(), control.cancel);
    StringMessageDestination messages;
    // A job that names no file reads an empty input, never the terminal.
    Descriptor empty(job.standardInputFd < 0 ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1);
    FormatterHost host{out, messages, job.standardInputFd < 0 ? empty.get() : job.standardInputFd};
    // The pages written as PDF directly, shown as soon as they are whole.
    pdf::PdfResult written;
    pdf::PdfSetup setup = pdf::setupFor(job.render.paper);
    setup.onSheet = [&events](int done) {
      if (events.progress) events.progress(done, 0);
    };
    host.pageWriter = pdf::pageWriterFactory(setup, written);
    formatterMain(static_cast<int>(argv.size()), argv.data(), host);
    result.messages = messages.text;
    if (control.cancel) {
      result.cancelled = true;
      return result;
    }
    if (!out.ok() || !fd.close()) {
      result.error = std::string("cannot write the document: ") + std::strerror(out.ok() ? errno : out.error());
      return result;
    }
    // Nothing formatted (no file could be opened): nothing to show, and the
    // formatter's messages say why.
    if (!out.wrote()) {
      result.error = "Nothing to show: no file was formatted.";
      return result;
    }
    if (written.ended) {
      if (!written.error.empty()) {
        result.error = written.error;
        return result;
      }
      // Whole at once: the first pages are the whole document's.
      if (events.firstPages) events.firstPages(document, written.sheets);
      result.ok = true;
      result.pdf = document;
      result.pages = written.sheets;
      return result;
    }
    // Otherwise the formatter passed PostScript through: Ghostscript renders it.
  }
  if (control.cancel) {
    result.cancelled = true;
    return result;
  }

  // The first pages on their own, when there are more: shown while the
  // rest renders.
  std::optional<DocumentOutline> outline =
      job.passThroughDocument.empty() ? outlineDocument(document, kFirstPassPages) : std::nullopt;
  const int pageCount = outline ? outline->pages : 0;
  if (outline) {
    std::string first;
    Descriptor fd(createFile(directory, "first", first));
    if (fd.get() >= 0 && fd.close() && writeFirstPages(document, *outline, first)) {
      RenderOutcome quick = renderPdf(first, directory.file("first.pdf"), job.render, &control);
      if (control.cancel) {
        result.cancelled = true;
        return result;
      }
      if (quick.ok && events.firstPages) events.firstPages(directory.file("first.pdf"), pageCount);
    }
  }

  control.onPage = [&events, pageCount](int done) {
    if (events.progress) events.progress(done, pageCount);
  };
  RenderOutcome whole = renderPdf(document, directory.file("job.pdf"), job.render, &control);
  control.onPage = nullptr;
  if (control.cancel) {
    result.cancelled = true;
    return result;
  }
  if (!whole.ok) {
    result.error = whole.error;
    return result;
  }
  result.ok = true;
  result.pdf = directory.file("job.pdf");
  result.pages = whole.pages;
  return result;
}

}  // namespace tavox::gui
