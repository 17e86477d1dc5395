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
#include "printed_pages.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::cupsServer;
using test::decodePwg;
using test::japaneseLines;
using test::keptFiles;
using test::pdfInk;
using test::pdfPages;
using test::RasterPage;
using test::queueName;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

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
  // On the queue's default paper: ippeveprinter's is Letter.
  test::CommandResult info = test::runCommand({"pdfinfo", pdfs[0]});
  EXPECT_NE(info.out.find("(letter)"), std::string::npos) << info.out;
}

TEST_F(DriverlessQueues, PostScriptFilesPassedThroughAreConvertedByCups) {
  const std::string queue = queueName("pdf");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "application/pdf");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  dir.write("two.ps", "%!PS\n/Courier findfont 20 scalefont setfont\n72 720 moveto (first) show showpage\n"
                      "72 720 moveto (second) show showpage\n");
  test::CommandResult r = test::runCommand({TAVOX_PRINT_BINARY, "-P", queue, "-f", "PostScript File", "-d", dir.path(), "two.ps"});
  ASSERT_EQ(r.status, 0) << r.err;
  V pdfs = keptFiles(kept, ".pdf");
  ASSERT_EQ(pdfs.size(), 1u) << cupsServer().errorLog();
  EXPECT_EQ(pdfPages(pdfs[0]), 2);
  test::CommandResult text = test::runCommand({"pdftotext", pdfs[0], "-"});
  EXPECT_NE(text.out.find("second"), std::string::npos) << text.out;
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
