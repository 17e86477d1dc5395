// The renderer: the formatter's PostScript document turned into PDF by
// Ghostscript, with the Japanese font found through fontconfig, loaded once
// before the document and embedded.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/output.h"
#include "base/paper_size.h"
#include "render/render_control.h"

namespace tavox {

// The processor time Ghostscript may spend on each started megabyte of a
// document unless told otherwise: far beyond what a real document needs
// (about a second for 2 MB of Japanese text), so that only a document
// without end meets it.
inline constexpr std::chrono::seconds kDefaultTimeLimitPerMegabyte{10};

struct RenderOptions {
  PaperSize paper = PaperSize::A4;
  // Zero: no limit.
  std::chrono::seconds timeLimitPerMegabyte = kDefaultTimeLimitPerMegabyte;
};

struct RenderOutcome {
  bool ok = false;
  std::string error;  // in words, empty when ok
  int pages = 0;
  // What formatterMain returned (formatToPdf only).
  int formatterStatus = 0;
};

// Where the PDF goes, `pdfPath`: "-" is standard output; a regular file (or
// a name not yet taken) is written under a temporary name beside it and
// renamed over it only when whole, a symbolic link followed to the file it
// names; a device or FIFO is written through once the PDF is whole. On
// failure nothing is left at pdfPath.

// A render fed as its document is made: Ghostscript starts with the first
// bytes and reads the document through a stream, so that no copy of it is
// kept anywhere. The fonts prepared for Japanese text are those the
// formatter uses.
class PdfRender : public DocumentDestination {
 public:
  PdfRender(const std::string& pdfPath, const RenderOptions& options, RenderControl* control = nullptr);
  ~PdfRender() override;
  PdfRender(const PdfRender&) = delete;
  PdfRender& operator=(const PdfRender&) = delete;
  // 0, or EPIPE once the render cannot go on (finish says why).
  int write(const char* data, std::size_t size) override;
  std::uint64_t written() const;
  // Ends the document and delivers the PDF.
  RenderOutcome finish();

  struct State;

 private:
  friend RenderOutcome renderPdf(const std::string&, const std::string&, const RenderOptions&, RenderControl*);
  friend RenderOutcome formatToPdf(int, const char* const*, const std::string&, const RenderOptions&,
                                   MessageDestination&, RenderControl*);
  std::unique_ptr<State> state_;
};

// The PostScript document in `postscriptPath` as a PDF at `pdfPath`.
RenderOutcome renderPdf(const std::string& postscriptPath, const std::string& pdfPath,
                        const RenderOptions& options, RenderControl* control = nullptr);

// One formatter job (argument vector as tavox takes it, argv[0] included)
// straight to PDF through a PdfRender. Formatter messages go to `messages`, an option not
// understood named on a line of its own before the usage banner.
RenderOutcome formatToPdf(int argc, const char* const* argv, const std::string& pdfPath,
                          const RenderOptions& options, MessageDestination& messages,
                          RenderControl* control = nullptr);

}  // namespace tavox
