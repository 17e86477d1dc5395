// The renderer: the formatter's PostScript document turned into PDF by
// Ghostscript, with the Japanese font found through fontconfig, loaded once
// before the document and embedded.
#pragma once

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

struct RenderOptions {
  PaperSize paper = PaperSize::A4;
};

struct RenderOutcome {
  bool ok = false;
  std::string error;  // in words, empty when ok
  int pages = 0;
  // What formatterMain returned (formatToPdf only).
  int formatterStatus = 0;
};

// The PostScript document in `postscriptPath` as a PDF at `pdfPath` ("-" =
// standard output): written under a temporary name beside the target and
// renamed only when whole; on failure nothing is left at pdfPath.
RenderOutcome renderPdf(const std::string& postscriptPath, const std::string& pdfPath,
                        const RenderOptions& options, RenderControl* control = nullptr);

// One formatter job (argument vector as tavox takes it, argv[0] included)
// straight to PDF: the formatter's document in a private temporary file,
// then renderPdf. Formatter messages go to `messages`, an option not
// understood named on a line of its own before the usage banner.
RenderOutcome formatToPdf(int argc, const char* const* argv, const std::string& pdfPath,
                          const RenderOptions& options, MessageDestination& messages,
                          RenderControl* control = nullptr);

}  // namespace tavox
