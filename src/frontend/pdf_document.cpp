/*
 * Collects one document as document.pdf in a private directory, by one of two routes that the
 * first append picks: a PDF is written straight to the file, anything else goes through a
 * PdfRender. A caller starts with create, takes pageWriter if pages are to be formatted, appends
 * the bytes and calls render last, which closes the file or finishes the rendering. The page
 * writer's outcome is kept in written, which render checks before it accepts a directly written
 * PDF.
 */
#include "frontend/pdf_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "pdf/pdf.h"
#include "render/private_files.h"
#include "render/render.h"

namespace tavox {

struct PdfDocument::Files {
  explicit Files(render::PrivateDirectory directory) : directory(std::move(directory)) {}
  ~Files() {
    if (direct >= 0) ::close(direct);
  }
  // Members are destroyed in reverse order, so render goes before the control it points to and
  // before the directory its file is in.
  render::PrivateDirectory directory;
  RenderControl control;
  const std::atomic<bool>* cancel = nullptr;
  std::unique_ptr<PdfRender> render;  // PostScript passed through
  int direct = -1;                    // the page writer's PDF
  PaperSize paper = PaperSize::A4;    // the pages' paper, either way
  pdf::PdfResult written;
};

std::unique_ptr<PdfDocument> PdfDocument::create(PaperSize paper, std::string& error) {
  std::optional<render::PrivateDirectory> directory = render::PrivateDirectory::create(error);
  if (!directory) return nullptr;
  std::unique_ptr<PdfDocument> document(new PdfDocument);
  document->files_ = std::make_unique<Files>(std::move(*directory));
  // The callback set below keeps this pointer; it stays valid because Files is on the heap and
  // holds the callback itself.
  Files* files = document->files_.get();
  document->pdfPath_ = files->directory.path() + "/document.pdf";
  // The job's cancel is looked at between pages.
  files->control.onPage = [files](int) {
    if (files->cancel != nullptr && files->cancel->load()) files->control.cancel = true;
  };
  files->paper = paper;
  return document;
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pages() const { return files_->written.sheets; }

std::function<std::unique_ptr<PageWriter>(DocumentSink&)> PdfDocument::pageWriter() {
  return pdf::pageWriterFactory(pdf::setupFor(files_->paper), files_->written);
}

bool PdfDocument::append(const char* data, std::size_t size, std::string& error) {
  Files& f = *files_;
  if (!f.render && f.direct < 0) {
    // Only the first call's bytes decide, so that call must bring the whole five-byte mark; later
    // calls keep the route chosen.
    if (std::string_view(data, size).rfind("%PDF-", 0) == 0) {
      f.direct = ::open(pdfPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (f.direct < 0) {
        error = "cannot make " + pdfPath_ + ": " + std::strerror(errno);
        return false;
      }
    } else {
      RenderOptions options;
      options.paper = f.paper;
      f.render = std::make_unique<PdfRender>(pdfPath_, options, &f.control);
    }
  }
  if (f.render) {
    if (f.render->write(data, size) == 0) return true;
    // The render cannot go on: its end says why.
    RenderOutcome outcome = f.render->finish();
    error = outcome.error.empty() ? "cannot render the document" : outcome.error;
    return false;
  }
  // write may take only a part: with 4096 of 65536 bytes taken, the next round starts at the
  // remaining 61440.
  while (size > 0) {
    ssize_t n = ::write(f.direct, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + pdfPath_ + ": " + std::strerror(errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PdfDocument::render(const std::atomic<bool>* cancel, std::string& error) {
  Files& f = *files_;
  f.cancel = cancel;
  // A cancel that came before this call is passed on now, without waiting for the next page.
  if (cancel != nullptr && cancel->load()) f.control.cancel = true;
  if (!f.render) {
    if (f.direct < 0 || !f.written.ended) {
      error = f.written.error.empty() ? "no PDF written: no file was formatted" : f.written.error;
      return false;
    }
    if (!f.written.error.empty()) {
      error = f.written.error;
      return false;
    }
    // A write error may surface only at close, so its result decides success. The descriptor is
    // reset either way, or the destructor would close it again.
    const bool closed = ::close(f.direct) == 0;
    f.direct = -1;
    if (!closed) error = "cannot write " + pdfPath_ + ": " + std::strerror(errno);
    return closed;
  }
  RenderOutcome outcome = f.render->finish();
  if (!outcome.ok) error = outcome.error;
  return outcome.ok;
}

}  // namespace tavox
