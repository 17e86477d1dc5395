// The Windows build has no Ghostscript: it makes no PDF. Its spooler takes
// PostScript only, straight to printers whose drivers take it, so no job
// there asks for one unless the user forces it.
#include "frontend/pdf_document.h"

namespace tavox {

struct PdfDocument::Files {};

std::unique_ptr<PdfDocument> PdfDocument::create(PaperSize, std::string& error) {
  error = "no PDF can be made on Windows (it needs Ghostscript); the printer must take PostScript";
  return nullptr;
}

PdfDocument::~PdfDocument() = default;

std::function<std::unique_ptr<PageWriter>(DocumentSink&)> PdfDocument::pageWriter() { return {}; }

int PdfDocument::pages() const { return 0; }

bool PdfDocument::append(const char*, std::size_t, std::string& error) {
  error = "no PDF can be made on Windows";
  return false;
}

bool PdfDocument::render(const std::atomic<bool>*, std::string& error) {
  error = "no PDF can be made on Windows";
  return false;
}

}  // namespace tavox
