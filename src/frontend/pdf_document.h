// The PDF a print job sends to a queue that is not raw: the pages written as
// PDF directly by the page writer the job's formatter is given, or
// PostScript passed through from the user, streamed to Ghostscript as it
// comes (no copy of it is kept); the PDF in a private directory (0700) that
// goes with the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/output.h"
#include "base/paper_size.h"
#include "pages/page_writer.h"

namespace tavox {

class PdfDocument {
 public:
  // A PDF of pages of `paper`; null with `error` set when the private files
  // cannot be made.
  static std::unique_ptr<PdfDocument> create(PaperSize paper, std::string& error);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // The page writer for the job's formatter: its pages become this PDF.
  std::function<std::unique_ptr<PageWriter>(DocumentSink&)> pageWriter();
  // Appends to the document: the page writer's PDF, or PostScript (the
  // first bytes say which); false with `error` set (the document is lost).
  bool append(const char* data, std::size_t size, std::string& error);
  // Ends the PDF (PostScript rendered into it); looks at `cancel` between pages.
  bool render(const std::atomic<bool>* cancel, std::string& error);
  const std::string& pdfPath() const { return pdfPath_; }
  // The pages the page writer made (0: none yet, or PostScript passed through).
  int pages() const;

 private:
  PdfDocument() = default;
  struct Files;
  std::unique_ptr<Files> files_;
  std::string pdfPath_;
};

}  // namespace tavox
