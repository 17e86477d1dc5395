/*
 * Turns test output back into numbers and names that a test can compare. Raster streams and
 * rendered PDF pages are both reduced to one ink share per page, the first by counting pixel
 * values after unpacking the runs, the second by counting dark gray bytes in images that pdftoppm
 * writes. The PDF path finds those images again through the directory listing, whose sorting puts
 * them in page order. The functions keep no state between calls.
 */
#include "printed_pages.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "support/test_support.h"

namespace tavox::test {

namespace {

// Each byte passes through uint8_t first, since a signed char of 0x80 or more would otherwise
// spread its sign over the higher bits. The caller must make sure that at + 3 is inside the
// string.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

}  // namespace

std::string japaneseLines(int count) {
  const std::string pieces[] = {"日本語", "漢字", "かな", "カタカナ", "文書", "印刷", "東京", "横浜"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line;
    int columns = 0;
    for (int k = i; columns + 8 <= 80; ++k) {
      const std::string& piece = pieces[k % 8];
      line += piece;
      columns += static_cast<int>(piece.size() / 3) * 2;
    }
    text += line + "\n";
  }
  return text;
}

std::vector<std::string> keptFiles(const std::string& dir, const std::string& ending) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string path = entry.path().string();
    if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
      files.push_back(path);
  }
  // directory_iterator promises no order.
  std::sort(files.begin(), files.end());
  return files;
}


// "RaS2", then per page a 1,796-byte header and its lines, each a repeat
// count byte and runs: n < 128, the next pixel n + 1 times; n > 128, 257 - n
// literal pixels; 128, the rest of the line blank.
std::vector<RasterPage> decodePwg(const std::string& bytes, std::string& why) {
  std::vector<RasterPage> pages;
  if (bytes.compare(0, 4, "RaS2") != 0) {
    why = "no PWG raster sync word";
    return pages;
  }
  std::size_t at = 4;
  while (at + 1796 <= bytes.size()) {
    const std::string header = bytes.substr(at, 1796);
    at += 1796;
    const unsigned dpi = bigEndian(header, 276), width = bigEndian(header, 372), height = bigEndian(header, 376);
    const unsigned bitsPerPixel = bigEndian(header, 388), bytesPerLine = bigEndian(header, 392);
    const unsigned pixelBytes = std::max(1u, bitsPerPixel / 8);
    // Only whole-byte pixels pass: 800 pixels of 1 bit take 100 bytes, not 800 * 1, and are
    // refused. A refusal also drops the pages decoded before it.
    if (width == 0 || bytesPerLine != width * pixelBytes) {
      why = "a PWG page of " + std::to_string(bitsPerPixel) + " bits per pixel is not decoded here";
      return {};
    }
    std::map<std::string, std::uint64_t> counts;
    unsigned y = 0;
    while (y < height && at < bytes.size()) {
      const unsigned repeat = std::uint8_t(bytes[at++]) + 1u;
      std::vector<std::string> line;
      while (line.size() < width && at < bytes.size()) {
        const unsigned n = std::uint8_t(bytes[at++]);
        if (n == 128) {
          line.resize(width, std::string(pixelBytes, '\xff'));
        } else if (n < 128) {
          // A run is cut at the line's end, so a line never grows past width.
          line.insert(line.end(), std::min<std::size_t>(n + 1, width - line.size()), bytes.substr(at, pixelBytes));
          at += pixelBytes;
        } else {
          for (unsigned k = 0; k < 257 - n && line.size() < width; ++k, at += pixelBytes)
            line.push_back(bytes.substr(at, pixelBytes));
        }
      }
      // A line sent once with repeat byte 9 counts as ten lines.
      for (const std::string& pixel : line) counts[pixel] += repeat;
      y += repeat;
    }
    std::uint64_t most = 0, all = 0;
    for (const auto& [pixel, count] : counts) {
      most = std::max(most, count);
      all += count;
    }
    // With 90 white and 10 black pixels, most is 90 and the ink is 0.1.
    pages.push_back({dpi, all == 0 ? 0.0 : double(all - most) / double(all)});
  }
  return pages;
}

std::vector<double> pdfInk(const std::string& pdf, unsigned dpi, const std::string& workDir) {
  std::vector<double> ink;
  test::CommandResult r =
      test::runCommand({"pdftoppm", "-gray", "-r", std::to_string(dpi), pdf, workDir + "/page"});
  if (r.status != 0) return ink;
  // Every .pgm in workDir counts as a page, so the directory must hold none beforehand.
  for (const std::string& pgm : keptFiles(workDir, ".pgm")) {
    const std::string bytes = test::readFile(pgm);
    // "P5\nW H\n255\n" then the pixels.
    std::size_t at = 0;
    // The fourth separator ends the header, leaving `at` on the first pixel.
    for (int fields = 0; fields < 4 && at < bytes.size(); ++at)
      if (bytes[at] == '\n' || bytes[at] == ' ') ++fields;
    std::uint64_t dark = 0;
    for (std::size_t i = at; i < bytes.size(); ++i) dark += std::uint8_t(bytes[i]) < 128;
    ink.push_back(bytes.size() > at ? double(dark) / double(bytes.size() - at) : 0.0);
  }
  return ink;
}

int pdfPages(const std::string& pdf) {
  test::CommandResult r = test::runCommand({"pdfinfo", pdf});
  const std::size_t at = r.out.find("Pages:");
  // stoi skips the blanks after the six characters of "Pages:".
  return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
}

}  // namespace tavox::test
