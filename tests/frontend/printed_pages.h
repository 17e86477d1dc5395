// What printers received, read back: the documents a test printer kept,
// PWG raster pages decoded, a PDF's pages and their ink; and the Japanese
// lines that such tests print.
#pragma once

#include <string>
#include <vector>

namespace tavox::test {

// Lines of kanji and kana only, so that the Japanese font carries nearly all
// of the ink: 40 two-column characters fill the 80 columns.
std::string japaneseLines(int count);

// The files a printer kept, with the given ending, in name order.
std::vector<std::string> keptFiles(const std::string& dir, const std::string& ending);

// A PWG raster page decoded: its resolution and the share of its pixels
// that differ from the page's most common value (its paper).
struct RasterPage {
  unsigned dpi = 0;
  double ink = 0;
};
// The pages of a PWG raster stream; none, with `why` set, when it cannot be read.
std::vector<RasterPage> decodePwg(const std::string& bytes, std::string& why);

// The share of dark pixels of each page of a PDF rendered at `dpi` in gray.
std::vector<double> pdfInk(const std::string& pdf, unsigned dpi, const std::string& workDir);

// pdfinfo's page count, -1 when it cannot tell.
int pdfPages(const std::string& pdf);

}  // namespace tavox::test
