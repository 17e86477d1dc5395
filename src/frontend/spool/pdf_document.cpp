/*
 * Keeps a PostScript document in a private directory and turns it into a PDF beside it. The calls
 * run in one order: create() makes the directory and the open file, append() adds bytes, and
 * render() closes the file before handing both paths to renderPdf. The descriptor fd_ is shared by
 * all of them, and -1 means there is nothing to close.
 */
#include "frontend/spool/pdf_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "render/private_files.h"
#include "render/render.h"

namespace tavox {

struct PdfDocument::Files {
  explicit Files(render::PrivateDirectory directory) : directory(std::move(directory)) {}
  render::PrivateDirectory directory;
};

std::unique_ptr<PdfDocument> PdfDocument::create(std::string& error) {
  std::optional<render::PrivateDirectory> directory = render::PrivateDirectory::create(error);
  if (!directory) return nullptr;
  std::unique_ptr<PdfDocument> document(new PdfDocument);
  document->files_ = std::make_unique<Files>(std::move(*directory));
  document->postscriptPath_ = document->files_->directory.path() + "/document.ps";
  document->pdfPath_ = document->files_->directory.path() + "/document.pdf";
  // O_EXCL fails on a name that already exists instead of writing into it; mode 0600 keeps other
  // users out.
  document->fd_ = ::open(document->postscriptPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (document->fd_ < 0) {
    error = "cannot make a private file for the document: " + std::string(std::strerror(errno));
    return nullptr;
  }
  return document;
}

PdfDocument::~PdfDocument() {
  if (fd_ >= 0) ::close(fd_);
}

// A write may take only part of the bytes: of 10, if 4 go, the loop continues at the fifth with 6
// left.
bool PdfDocument::append(const char* data, std::size_t size, std::string& error) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk.
      error = "cannot keep the document for rendering: " + std::string(std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PdfDocument::render(const std::atomic<bool>* cancel, std::string& error) {
  if (::close(fd_) != 0) {
    // Cleared on failure too, so the destructor cannot close a number that may since belong to
    // another file.
    fd_ = -1;
    error = "cannot keep the document for rendering: " + std::string(std::strerror(errno));
    return false;
  }
  fd_ = -1;
  RenderControl control;
  // The job's cancel is looked at between pages.
  control.onPage = [&control, cancel](int) {
    if (cancel != nullptr && cancel->load()) control.cancel = true;
  };
  // Catches a cancel that came before the first page.
  if (cancel != nullptr && cancel->load()) control.cancel = true;
  RenderOutcome outcome = renderPdf(postscriptPath_, pdfPath_, RenderOptions{}, &control);
  if (!outcome.ok) error = outcome.error;
  return outcome.ok;
}

}  // namespace tavox
