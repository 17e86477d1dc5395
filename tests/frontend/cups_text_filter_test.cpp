// The text filter: `lp` of a plain-text file on the private cupsd, whose
// ServerBin holds tavox-texttopdf beside CUPS's filters and whose ServerRoot
// holds data/cups/tavox.convs, reaches driverless printers as tavox's pages
// (the Japanese text in the PDF, the ink of the PWG raster), in the job's
// charset and with the job's tavox-options; and the filter run as cupsd
// runs it, for what it refuses and how it ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cups_server.h"
#include "printed_pages.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::cupsServer;
using test::japaneseLines;
using test::keptFiles;
using test::queueName;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kJapaneseLine = "日本語漢字かなカタカナ文書印刷東京横浜";

// The job id of lp's "request id is QUEUE-42 (1 file(s))".
int requestedJob(const std::string& lpOutput) {
  const std::size_t dash = lpOutput.rfind('-', lpOutput.find(" ("));
  return dash == std::string::npos ? 0 : std::atoi(lpOutput.c_str() + dash + 1);
}

// The default paper of a driverless queue (ippeveprinter offers Letter or
// A4) as tavox-pdf names it; "" for another.
std::string queueDefaultPaper(const std::string& queue) {
  const std::string ppd = test::readFile(cupsServer().dir() + "/root/ppd/" + queue + ".ppd");
  if (ppd.find("*DefaultPageSize: Letter") != std::string::npos) return "letter";
  if (ppd.find("*DefaultPageSize: A4") != std::string::npos) return "a4";
  ADD_FAILURE() << "the queue's default paper: " << ppd.substr(0, 2000);
  return "";
}

class TextJobs : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("ja.txt", japaneseLines(150), test::kPinnedTime); }

  // Prints through `command` (lp ... or ipptool ...) and waits for the job:
  // false with the reason when it did not complete.
  ::testing::AssertionResult printed(const std::string& queue, const V& command) {
    test::CommandResult r = test::runCommand(command);
    if (r.status != 0) return ::testing::AssertionFailure() << command[0] << ": " << r.err << r.out;
    int id = requestedJob(r.out);
    if (command[0] != "lp")
      for (const test::ReceivedJob& job : cupsServer().jobs(queue)) id = std::max(id, job.id);
    test::ReceivedJob job;
    if (!cupsServer().waitForJob(queue, id, job, 60000))
      return ::testing::AssertionFailure() << "job " << id << " did not end: " << cupsServer().errorLog();
    if (job.state != 9 /* IPP_JSTATE_COMPLETED */)
      return ::testing::AssertionFailure() << "job " << id << " ended in state " << job.state << ": "
                                           << cupsServer().errorLog();
    return ::testing::AssertionSuccess();
  }
  std::string pdfText(const std::string& pdf) {
    return test::runCommand({"pdftotext", "-layout", pdf, "-"}).out;
  }

  test::TempDir dir;
};

TEST_F(TextJobs, DriverlessPdfPrinterGetsTavoxPagesWithTheJobsOptions) {
  const std::string queue = queueName("pdf");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "application/pdf");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  // The pages have the queue's paper when the job names none.
  const std::string paper = queueDefaultPaper(queue);
  ASSERT_FALSE(paper.empty());
  const char* queuePaper = paper == "letter" ? "(letter)" : "(A4)";
  // 150 lines: two pages of 100 at tavox's default -c120, three of 70 at
  // -c80; the options as a shell hands them to lp, split or quoted.
  struct Case {
    V options;
    int pages;
    const char* paper;
  };
  const Case cases[] = {
      {{}, 2, queuePaper},
      {{"-o", "tavox-options=-c80 -k"}, 3, queuePaper},
      {{"-o", "media=iso_a4_210x297mm", "-o", "tavox-options='-c80 -k'"}, 3, "(A4)"},
      {{"-o", "media=na_letter_8.5x11in"}, 2, "(letter)"},
  };
  for (const Case& c : cases) {
    V command = {"lp", "-d", queue};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back(dir.path() + "/ja.txt");
    ASSERT_TRUE(printed(queue, command));
    V pdfs = keptFiles(kept, ".pdf");
    ASSERT_FALSE(pdfs.empty());
    const std::string text = pdfText(pdfs.back());
    EXPECT_NE(text.find(kJapaneseLine), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("ja.txt"), std::string::npos) << "the header names the job's file: " << text.substr(0, 400);
    EXPECT_EQ(test::pdfPages(pdfs.back()), c.pages) << c.options.back();
    const std::string info = test::runCommand({"pdfinfo", pdfs.back()}).out;
    EXPECT_NE(info.find(c.paper), std::string::npos) << c.options.back() << ": " << info;
    fs::remove(pdfs.back());
  }
}

TEST_F(TextJobs, PwgRasterPrinterGetsTheJapaneseInk) {
  const std::string queue = queueName("pwg");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "image/pwg-raster");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  ASSERT_TRUE(printed(queue, {"lp", "-d", queue, "-o", "tavox-options=-c80", dir.path() + "/ja.txt"}));
  V rasters = keptFiles(kept, ".pwg");
  ASSERT_EQ(rasters.size(), 1u);
  std::string why;
  std::vector<test::RasterPage> pages = test::decodePwg(test::readFile(rasters[0]), why);
  ASSERT_EQ(pages.size(), 3u) << why;
  // Against tavox-pdf's own pages of the file on the queue's paper:
  // texttopdf's empty boxes or a missing font would give other ink.
  const std::string reference = dir.path() + "/reference.pdf";
  ASSERT_EQ(test::runCommand({TAVOX_PDF_BINARY, "-c80", "-paper", queueDefaultPaper(queue), dir.path() + "/ja.txt",
                              "-o", reference})
                .status,
            0);
  std::vector<double> ink = test::pdfInk(reference, pages[0].dpi, dir.path());
  ASSERT_EQ(ink.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(ink[i], i < 2 ? 0.05 : 0.005) << "page " << i + 1;
    EXPECT_GT(pages[i].ink, ink[i] * 0.75) << "page " << i + 1;
    EXPECT_LT(pages[i].ink, ink[i] * 1.25) << "page " << i + 1;
  }
}

// ipptool's Print-Job with the charset in document-format: cupsd gives the
// filter CHARSET from it (lp's Create-Job and Send-Document lose it, and
// cupsd then says utf-8).
std::string printJobRequest(const std::string& format) {
  return "{\n OPERATION Print-Job\n GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
         " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
         " ATTR name requesting-user-name root\n ATTR name job-name notes.txt\n"
         " ATTR mimeMediaType document-format \"" + format + "\"\n FILE $filename\n STATUS successful-ok\n}\n";
}

TEST_F(TextJobs, JapaneseCharsetsAreRead) {
  const std::string queue = queueName("pdf");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "application/pdf");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  const std::string uri = "ipp://" + cupsServer().server() + "/printers/" + queue;
  struct Case {
    const char* encoding;  // iconv's name
    const char* format;    // the job's document-format
    bool throughLp;
  };
  const Case cases[] = {
      {"SHIFT_JIS", "text/plain;charset=shift_jis", true},   // found by tavox: cupsd says utf-8
      {"EUC-JP", "text/plain;charset=euc-jp", false},        // only the charset tells EUC from Shift-JIS
      {"SHIFT_JIS", "text/plain;charset=windows-31j", false},
      {"ISO-2022-JP", "text/plain;charset=iso-2022-jp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string file = dir.path() + "/coded.txt";
    ASSERT_EQ(test::runCommand({"iconv", "-f", "UTF-8", "-t", c.encoding, "-o", file, dir.path() + "/ja.txt"}).status, 0);
    if (c.throughLp) {
      ASSERT_TRUE(printed(queue, {"lp", "-d", queue, "-o", std::string("document-format=") + c.format, file}));
    } else {
      dir.write("print.test", printJobRequest(c.format));
      ASSERT_TRUE(printed(queue, {"ipptool", "-f", file, uri, dir.path() + "/print.test"}));
    }
    V pdfs = keptFiles(kept, ".pdf");
    ASSERT_FALSE(pdfs.empty());
    const std::string text = pdfText(pdfs.back());
    EXPECT_NE(text.find(kJapaneseLine), std::string::npos) << text.substr(0, 400);
    fs::remove(pdfs.back());
  }
}

// ---- The filter as cupsd runs it -------------------------------------------

TEST(TextFilter, RefusesWhatNamesAFileAndSaysWhyAFormatterRunFailed) {
  test::TempDir dir;
  const std::string file = dir.write("ja.txt", japaneseLines(3));
  struct Case {
    const char* options;  // argument 5
    const char* said;
  };
  const Case cases[] = {
      {"tavox-options=/etc/passwd", "ERROR: tavox-options: \"/etc/passwd\" is not taken by the print filter"},
      {"tavox-options='-c80 -o /tmp/x.pdf'", "ERROR: tavox-options: \"-o\" is not taken"},
      {"tavox-options=-b/etc/x.xbm", "ERROR: tavox-options: \"-b/etc/x.xbm\" is not taken"},
      {"tavox-options=--help", "ERROR: tavox-options: \"--help\" is not taken"},
      {"tavox-options=-zz", "ERROR: tavox could not make the PDF: option not understood: -zz"},
  };
  for (const Case& c : cases) {
    test::CommandResult r = test::runCommand({TAVOX_TEXT_FILTER, "7", "lp", "ja.txt", "1", c.options, file});
    EXPECT_EQ(r.status, 1) << c.options;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.options << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.options;
  }
  test::CommandResult r = test::runCommand({TAVOX_TEXT_FILTER, "7", "lp", "ja.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Usage: tavox-texttopdf job-id user title copies options [file]"), std::string::npos) << r.err;
}

TEST(TextFilter, ReadsStandardInputInTheJobsCharsetOnTheJobsPaperInAnEnvironmentOfCupsd) {
  test::TempDir dir;
  const std::string euc = dir.path() + "/euc.txt";
  dir.write("ja.txt", japaneseLines(3));
  ASSERT_EQ(test::runCommand({"iconv", "-f", "UTF-8", "-t", "EUC-JP", "-o", euc, dir.path() + "/ja.txt"}).status, 0);
  // cupsd's sparse environment, with a home that cannot be written.
  const std::string tmp = dir.path() + "/tmp";
  fs::create_directory(tmp);
  test::CommandResult r = test::runCommand(
      {"env", "-i", "PATH=/usr/bin:/bin", "HOME=/nonexistent", "TMPDIR=" + tmp, "CHARSET=euc-jp", TAVOX_TEXT_FILTER,
       "7", "lp", "notes/today.txt", "1", "media=na_letter_8.5x11in"},
      test::readFile(euc));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("INFO: notes_today.txt\t"), std::string::npos) << r.err;  // its page count
  const std::string pdf = dir.write("out.pdf", r.out);
  const std::string text = test::runCommand({"pdftotext", "-layout", pdf, "-"}).out;
  EXPECT_NE(text.find(kJapaneseLine), std::string::npos) << text;
  EXPECT_NE(text.find("notes_today.txt"), std::string::npos) << text;
  EXPECT_NE(test::runCommand({"pdfinfo", pdf}).out.find("(letter)"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(tmp)) << "the filter's directory is left behind";
}

TEST(TextFilter, OtherCharsetsAreConvertedToUtf8) {
  test::TempDir dir;
  const std::string file = dir.write("latin.txt", "Caf\xe9 cr\xe8me br\xfbl\xe9" "e\n");
  struct Case {
    const char* charset;
    int status;
    const char* found;  // in the PDF's text, or in the messages when it failed
  };
  const Case cases[] = {
      {"iso-8859-1", 0, "Cafécrèmebrûlée"},
      {"windows-1252", 0, "Cafécrèmebrûlée"},
      {"no-such-charset", 1, "ERROR: the job's charset no-such-charset is not one this system knows"},
  };
  for (const Case& c : cases) {
    test::CommandResult r = test::runCommand({TAVOX_TEXT_FILTER, "7", "lp", "latin.txt", "1", "", file}, "",
                                             {std::string("CHARSET=") + c.charset});
    ASSERT_EQ(r.status, c.status) << c.charset << ": " << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find(c.found), std::string::npos) << r.err;
      continue;
    }
    const std::string pdf = dir.write("out.pdf", r.out);
    std::string text = test::runCommand({"pdftotext", pdf, "-"}).out;
    std::erase(text, ' ');  // pdftotext puts a blank after a letter of the Japanese font
    EXPECT_NE(text.find(c.found), std::string::npos) << c.charset << ": " << text;
  }
}

TEST(TextFilter, CancelledJobEndsTheRendererAndLeavesNothing) {
  // cupsd cancels a job with SIGTERM; the text here never ends (a FIFO
  // that nobody closes), so the job is still being made when it comes.
  test::TempDir dir;
  const std::string fifo = dir.path() + "/text", tmp = dir.path() + "/tmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(tmp);
  test::Child filter({TAVOX_TEXT_FILTER, "7", "lp", "notes.txt", "1", "", fifo}, {"TMPDIR=" + tmp});
  int writer = -1;  // opens once the renderer reads
  for (int i = 0; i < 1000 && writer < 0; ++i) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(writer, 0) << "the renderer did not open the text";
  ASSERT_EQ(::write(writer, "text\n", 5), 5);
  filter.signal(SIGTERM);
  const int status = filter.wait(20000);
  ::close(writer);
  ASSERT_NE(status, -1) << "the filter did not end";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(fs::is_empty(tmp)) << "the filter's directory is left behind";
}

}  // namespace
}  // namespace tavox
