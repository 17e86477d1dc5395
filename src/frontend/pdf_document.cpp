#include "frontend/pdf_document.h"

#include <optional>

#include "render/private_files.h"
#include "render/render.h"

namespace tavox {

struct PdfDocument::Files {
  explicit Files(render::PrivateDirectory directory) : directory(std::move(directory)) {}
  render::PrivateDirectory directory;
  RenderControl control;
  const std::atomic<bool>* cancel = nullptr;
  std::unique_ptr<PdfRender> render;
};

std::unique_ptr<PdfDocument> PdfDocument::create(PaperSize paper, std::string& error) {
  std::optional<render::PrivateDirectory> directory = render::PrivateDirectory::create(error);
  if (!directory) return nullptr;
  std::unique_ptr<PdfDocument> document(new PdfDocument);
  document->files_ = std::make_unique<Files>(std::move(*directory));
  Files* files = document->files_.get();
  document->pdfPath_ = files->directory.path() + "/document.pdf";
  // The job's cancel is looked at between pages.
  files->control.onPage = [files](int) {
    if (files->cancel != nullptr && files->cancel->load()) files->control.cancel = true;
  };
  RenderOptions options;
  options.paper = paper;
  files->render = std::make_unique<PdfRender>(document->pdfPath_, options, &files->control);
  return document;
}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::append(const char* data, std::size_t size, std::string& error) {
  if (files_->render->write(data, size) == 0) return true;
  // The render cannot go on: its end says why.
  RenderOutcome outcome = files_->render->finish();
  error = outcome.error.empty() ? "cannot render the document" : outcome.error;
  return false;
}

bool PdfDocument::render(const std::atomic<bool>* cancel, std::string& error) {
  files_->cancel = cancel;
  if (cancel != nullptr && cancel->load()) files_->control.cancel = true;
  RenderOutcome outcome = files_->render->finish();
  if (!outcome.ok) error = outcome.error;
  return outcome.ok;
}

}  // namespace tavox
