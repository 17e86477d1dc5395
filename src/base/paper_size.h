// The paper sizes tavox makes pages on, and their names: as users type them,
// as IPP and CUPS name media, as a queue's PPD names its page sizes. Shared
// by the renderer, which makes a PDF on one, and the front ends, which ask
// a printer for one.
#pragma once

#include <optional>
#include <string_view>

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

}  // namespace tavox
