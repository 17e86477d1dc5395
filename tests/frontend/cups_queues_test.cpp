// tavox-print on every kind of CUPS queue: a Japanese job on driverless
// queues whose printers take only PWG raster or only PDF arrives with the
// formatter's page count and its Japanese text; a queue with a PostScript
// driver gets PostScript pages; a printer that refuses the document is
// reported as an error. (The raw queue's bytes: cups_print_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cups_server.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::cupsServer;
using test::queueName;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

// Lines of kanji and kana only, so that the Japanese font carries nearly all
// of the ink: 40 two-column characters fill the 80 columns.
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

// The files a printer kept, with the given ending, in name order.
V keptFiles(const std::string& dir, const std::string& ending) {
  V files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string path = entry.path().string();
    if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
      files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// A PWG raster page decoded: its resolution and the share of its pixels
// that differ from the page's most common value (its paper).
struct RasterPage {
  unsigned dpi = 0;
  double ink = 0;
};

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
          line.insert(line.end(), std::min<std::size_t>(n + 1, width - line.size()), bytes.substr(at, pixelBytes));
          at += pixelBytes;
        } else {
          for (unsigned k = 0; k < 257 - n && line.size() < width; ++k, at += pixelBytes)
            line.push_back(bytes.substr(at, pixelBytes));
        }
      }
      for (const std::string& pixel : line) counts[pixel] += repeat;
      y += repeat;
    }
    std::uint64_t most = 0, all = 0;
    for (const auto& [pixel, count] : counts) {
      most = std::max(most, count);
      all += count;
    }
    pages.push_back({dpi, all == 0 ? 0.0 : double(all - most) / double(all)});
  }
  return pages;
}

// The share of dark pixels of each page of a PDF rendered at `dpi` in gray.
std::vector<double> pdfInk(const std::string& pdf, unsigned dpi, const std::string& workDir) {
  std::vector<double> ink;
  test::CommandResult r =
      test::runCommand({"pdftoppm", "-gray", "-r", std::to_string(dpi), pdf, workDir + "/page"});
  if (r.status != 0) return ink;
  for (const std::string& pgm : keptFiles(workDir, ".pgm")) {
    const std::string bytes = test::readFile(pgm);
    // "P5\nW H\n255\n" then the pixels.
    std::size_t at = 0;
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
  return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
}

class DriverlessQueues : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("ja.txt", japaneseLines(150), test::kPinnedTime);  // three pages of 70 lines at -c80
    tavoxRun = test::runCommand({"env", "-C", dir.path(), TAVOX_BINARY, "-c80", "-utf8", "ja.txt"});
    ASSERT_EQ(tavoxRun.err, "ja.txt\t\t3 page\n");
  }
  test::CommandResult print(const std::string& queue, V extra = {}) {
    V argv = {TAVOX_PRINT_BINARY, "-P", queue, "-f", "-c80", "-o", "-utf8", "-d", dir.path()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("ja.txt");
    return test::runCommand(argv);
  }
  test::TempDir dir;
  test::CommandResult tavoxRun;
};

TEST_F(DriverlessQueues, PdfPrinterGetsTheJapanesePages) {
  const std::string queue = queueName("pdf");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "application/pdf");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  test::CommandResult r = print(queue);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "tavox -c80 -utf8 ja.txt\nja.txt\t\t3 page\n");
  V pdfs = keptFiles(kept, ".pdf");
  ASSERT_EQ(pdfs.size(), 1u) << cupsServer().errorLog();
  EXPECT_EQ(pdfPages(pdfs[0]), 3);
  test::CommandResult text = test::runCommand({"pdftotext", "-layout", pdfs[0], "-"});
  EXPECT_NE(text.out.find("日本語漢字かなカタカナ文書印刷東京横浜"), std::string::npos) << text.out.substr(0, 400);
  test::CommandResult info = test::runCommand({"pdfinfo", pdfs[0]});
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
}

TEST_F(DriverlessQueues, PwgRasterPrinterGetsTheJapanesePages) {
  const std::string queue = queueName("pwg");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "image/pwg-raster");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  test::CommandResult r = print(queue);
  ASSERT_EQ(r.status, 0) << r.err;
  V rasters = keptFiles(kept, ".pwg");
  ASSERT_EQ(rasters.size(), 1u) << cupsServer().errorLog();
  std::string why;
  std::vector<RasterPage> pages = decodePwg(test::readFile(rasters[0]), why);
  ASSERT_EQ(pages.size(), 3u) << why;
  // Each page's ink against the same document rendered here, where the
  // Japanese font is known to be there: lines of kanji give ink, a missing
  // font would leave the page nearly blank.
  test::TempDir work;
  const std::string pdf = work.path() + "/reference.pdf";
  ASSERT_EQ(test::runCommand({"env", "-C", dir.path(), TAVOX_PDF_BINARY, "-c80", "-utf8", "ja.txt", "-o", pdf}).status,
            0);
  std::vector<double> reference = pdfInk(pdf, pages[0].dpi, work.path());
  ASSERT_EQ(reference.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(reference[i], i < 2 ? 0.05 : 0.005) << "page " << i + 1;  // the third has 10 lines
    EXPECT_GT(pages[i].ink, reference[i] * 0.75) << "page " << i + 1;
    EXPECT_LT(pages[i].ink, reference[i] * 1.25) << "page " << i + 1;
    std::printf("page %zu: %.4f of the pixels inked, %.4f here\n", i + 1, pages[i].ink, reference[i]);
  }
}

TEST_F(DriverlessQueues, PrinterThatRefusesTheDocumentIsAnError) {
  // PostScript sent unfiltered to a printer that takes only PWG raster.
  const std::string queue = queueName("pwg");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "image/pwg-raster");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  test::CommandResult r = print(queue, {"--send=postscript"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("tavox-print: job ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" on " + queue + " completed without printing: Unable to add document to print job."),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(keptFiles(kept, ".pwg").empty());
}

TEST_F(DriverlessQueues, PostScriptDriverQueueGetsPostScriptPages) {
  const std::string queue = queueName("ps");
  const std::string received = cupsServer().addPostScriptQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::CommandResult r = print(queue);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string document = test::readFile(received);
  EXPECT_EQ(document.rfind("%!PS", 0), 0u);
  std::size_t pages = 0;
  for (std::size_t at = document.find("\n%%Page: "); at != std::string::npos; at = document.find("\n%%Page: ", at + 1))
    ++pages;
  EXPECT_EQ(pages, 3u);
  // Forced, the formatter's own document goes through unfiltered.
  ASSERT_EQ(print(queue, {"--send=postscript"}).status, 0);
  EXPECT_TRUE(test::readFile(received) == tavoxRun.out);
}

}  // namespace
}  // namespace tavox
