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
#include "render/render_control.h"

namespace tavox {

// B4 and B5 are the JIS sizes (257 x 364 mm, 182 x 257 mm), the ones
// Japanese offices use.
enum class PaperSize { A4, Letter, A3, B4, B5, Legal };

// "a4", "letter", "a3", "b4", "b5", "legal", in any case.
std::optional<PaperSize> paperSizeFromName(std::string_view name);
// The name users type for a size: "a4", "letter", ...
const char* paperSizeName(PaperSize size);

// The size's PWG media name, as IPP and CUPS name paper: "iso_a4_210x297mm",
// "na_letter_8.5x11in", "jis_b4_257x364mm", ...
const char* pwgMediaName(PaperSize size);
// The size a PWG media name or a PPD page size name ("A4", "Letter") stands
// for, in any case; none for a size tavox does not make.
std::optional<PaperSize> paperSizeFromMedia(std::string_view media);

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
