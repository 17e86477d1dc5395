// The PDF a print job sends to a queue that is not raw: the PostScript the
// job writes, streamed to Ghostscript as it comes (no copy of it is kept),
// the PDF in a private directory (0700) that goes with the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "base/paper_size.h"

namespace tavox {

class PdfDocument {
 public:
  // A PDF of pages of `paper`; null with `error` set when the private files
  // cannot be made.
  static std::unique_ptr<PdfDocument> create(PaperSize paper, std::string& error);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Appends to the PostScript; false with `error` set (the render failed).
  bool append(const char* data, std::size_t size, std::string& error);
  // Renders the PostScript into the PDF; looks at `cancel` between pages.
  bool render(const std::atomic<bool>* cancel, std::string& error);
  const std::string& pdfPath() const { return pdfPath_; }

 private:
  PdfDocument() = default;
  struct Files;
  std::unique_ptr<Files> files_;
  std::string pdfPath_;
};

}  // namespace tavox
