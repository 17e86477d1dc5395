// The print job against a real CUPS spooler: a private cupsd on loopback,
// started by this program's global environment, with raw queues whose
// received bytes are compared with what the command line writes.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cups_server.h"
#include "frontend/print_job.h"
#include "frontend/printer_info.h"
#include "frontend/spool/cups_spooler.h"
#include "frontend_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::cupsServer;
using V = std::vector<std::string>;

class CupsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the private cupsd runs its backend as root: run as root (CI does)";
    ASSERT_TRUE(cupsServer().start()) << cupsServer().why();
  }
  void TearDown() override { cupsServer().stop(); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// Every test gets queues of its own, named after it.
std::string queueName(const char* suffix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->name()) + "_" + suffix;
  return name;
}

std::vector<int> jobIds(const std::string& queue) {
  std::vector<int> ids;
  for (const auto& job : cupsServer().jobs(queue)) ids.push_back(job.id);
  return ids;
}

// What `tavox ARGS` writes when run in `dir`.
std::string commandLineDocument(const std::string& dir, std::vector<std::string> args) {
  std::vector<std::string> argv = {"env", "-C", dir, TAVOX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  test::CommandResult result = test::runCommand(argv);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + " (with parentheses) and \\ back\n";
  return text;
}

struct JobResult {
  int result = -1;
  int jobId = 0;
  bool finished = false;
  std::vector<std::string> log;
  std::vector<std::string> boxes;
  double seconds = 0;
};

JobResult runJob(const PrintJobRequest& request) {
  JobResult r;
  test::BoxRecorder boxes;
  test::BoundLog log;
  CupsSpooler spooler;
  auto begin = std::chrono::steady_clock::now();
  r.result = runPrintJob(spooler, request);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  r.jobId = spooler.jobId();
  r.finished = spooler.finished();
  r.log = log.lines();
  r.boxes = boxes.texts();
  return r;
}

TEST(CupsJob, DefaultFormatOverTwoFilesArrivesAsTheCommandLineDocument) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().makeDefault(queue)) << cupsServer().why();

  test::TempDir dir;
  dir.write("a.txt", numbered(2500), test::kPinnedTime);  // many pages, many writes
  dir.write("b.txt", "second file\r\n\tindented\fafter a form feed\n", test::kPinnedTime);

  // The current printer is the CUPS default, as at the dialog's start.
  loadDefaultPrinter(cupsDefaultPrinterEntry());
  char device[128], port[64];
  PrintJobRequest request;
  request.device = copyDevice(device, sizeof device);
  request.port = copyPort(port, sizeof port);
  EXPECT_EQ(request.device, queue);
  EXPECT_EQ(request.port, ("copy:" + received).substr(0, 63));  // the job takes at most 63 characters
  request.layoutOption = "-c120";
  request.directory = dir.path();
  request.fileText = "a.txt b.txt";

  JobResult r = runJob(request);
  ASSERT_EQ(r.result, 1);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
  EXPECT_TRUE(r.finished);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log[0], "tavox -c120 a.txt b.txt");
  EXPECT_EQ(r.log.back().rfind("Total ", 0), 0u) << r.log.back();

  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job)) << cupsServer().errorLog();
  EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(job.title, "a.txt b.txt");
  const std::string expected = commandLineDocument(dir.path(), {"-c120", "a.txt", "b.txt"});
  ASSERT_GT(expected.size(), 65536u * 2);  // more than one buffer of the document sink
  const std::string actual = test::readFile(received);
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected) << "the received document differs from tavox -c120 a.txt b.txt";
  releasePrinterInfo();
}

TEST(CupsJob, PostScriptFilePassesThroughWithLineFeedsAndReportsTextFiles) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.ps", "%!PS\r\n/Courier findfont 10 scalefont setfont\r\nshowpage\r\n");
  dir.write("b.txt", "abc");
  dir.write("c.ps", "%%Title: x\nshowpage");

  PrintJobRequest request;
  request.device = queue;
  request.port = "copy:" + received;
  request.layoutOption = "-ps";
  request.optionText = "-nl";  // not used by the pass-through
  request.directory = dir.path();
  request.fileText = "a.ps b.txt c.ps";
  JobResult r = runJob(request);
  ASSERT_EQ(r.result, 1);
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(r.log, (std::vector<std::string>{"tavox -ps a.ps b.txt c.ps", "a.ps", "b.txt isn't PostScript file.",
                                             "c.ps"}));
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job)) << cupsServer().errorLog();
  EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(job.title, "a.ps b.txt c.ps");
  EXPECT_EQ(test::readFile(received),
            "%!PS\n/Courier findfont 10 scalefont setfont\nshowpage\n%%Title: x\nshowpage\n");
}

TEST(CupsJob, LongFileTextStillMakesTheJob) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  std::string fileText;
  V names;
  for (int i = 0; i < 60; ++i) {
    std::string name = "a_rather_long_file_name_number_" + std::to_string(i) + ".txt";
    dir.write(name, "file " + std::to_string(i) + "\n", test::kPinnedTime);
    fileText += (i > 0 ? " " : "") + name;
    names.push_back(name);
  }
  ASSERT_GT(fileText.size(), 1000u);
  PrintJobRequest request;
  request.device = queue;
  request.directory = dir.path();
  request.fileText = fileText;
  JobResult r = runJob(request);
  ASSERT_EQ(r.result, 1);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
  EXPECT_TRUE(r.finished);
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job)) << cupsServer().errorLog();
  EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(job.title, fileText.substr(0, 255));  // the length of an IPP name
  V args = {"-c120"};
  args.insert(args.end(), names.begin(), names.end());
  EXPECT_TRUE(test::readFile(received) == commandLineDocument(dir.path(), args));
}

TEST(CupsJob, UnknownPrinterFailsAtOpenWithoutAJob) {
  const std::string queue = queueName("raw");
  ASSERT_FALSE(cupsServer().addCopyQueue(queue).empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n");
  PrintJobRequest request;
  request.device = "no_such_printer";
  request.port = "LPT1:";
  request.directory = dir.path();
  request.fileText = "a.txt";
  JobResult r = runJob(request);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"OpenPrinter for 'no_such_printer' failed: 1030",
                                               "The printer or class does not exist."}));
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(r.jobId, 0);
  EXPECT_LT(r.seconds, 10.0);
  EXPECT_TRUE(jobIds(queue).empty());
}

TEST(CupsJob, NoPrinterAtAllFailsAtOpen) {
  PrintJobRequest request;  // no default printer: three empty strings
  request.fileText = "a.txt";
  request.directory = "/nonexistent";
  JobResult r = runJob(request);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"OpenPrinter for '' failed: 1030",
                                               "The printer or class does not exist."}));
}

TEST(CupsJob, ServerDownFailsAtOnceAndIsToldApart) {
  const int port = test::freeLoopbackPort();
  const std::string down = "localhost:" + std::to_string(port);
  cupsSetServer(down.c_str());
  PrintJobRequest request;
  request.device = "any";
  request.fileText = "a.txt";
  request.directory = "/nonexistent";
  JobResult r = runJob(request);
  const std::string entry = cupsDefaultPrinterEntry();  // no server: no default printer
  cupsSetServer(cupsServer().server().c_str());
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"OpenPrinter for 'any' failed: 1282", "Host is down"}));
  EXPECT_TRUE(r.log.empty());
  EXPECT_LT(r.seconds, 10.0);
  EXPECT_EQ(entry, ",,,");
}

TEST(CupsJob, RejectingQueueFailsAtStartWithoutAJob) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().reject(queue)) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n");
  PrintJobRequest request;
  request.device = queue;
  request.port = "copy:" + received;
  request.directory = dir.path();
  request.fileText = "a.txt";
  JobResult r = runJob(request);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"StartDocPrinter on '" + ("copy:" + received).substr(0, 63) +
                                                   "' failed: 1286",
                                               "Destination \"" + queue + "\" is not accepting jobs."}));
  EXPECT_TRUE(r.log.empty());
  EXPECT_LT(r.seconds, 10.0);
  EXPECT_TRUE(jobIds(queue).empty());
}

TEST(CupsJob, ReplacedOptionsGiveAnEmptyJobThatIsCancelled) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n");
  PrintJobRequest request;
  request.device = queue;
  request.directory = dir.path();
  request.optionText = "nl";
  request.fileText = "a.txt";
  JobResult r = runJob(request);
  EXPECT_EQ(r.result, 1);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.boxes, std::vector<std::string>{texts::wrongOption});
  ASSERT_GE(r.log.size(), 2u);
  EXPECT_EQ(r.log[0], "tavox -c120 -h a.txt");
  EXPECT_EQ(r.log[1].rfind("tavox for Windows95/NT Version 4.06", 0), 0u);  // the usage banner
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job));
  EXPECT_EQ(job.state, IPP_JSTATE_CANCELED);
  EXPECT_FALSE(std::filesystem::exists(received));
}

TEST(CupsJob, DefaultPrinterEntryAndDestinations) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().makeDefault(queue)) << cupsServer().why();
  const std::string entry = cupsDefaultPrinterEntry();
  EXPECT_EQ(entry, queue + ",Local Raw Printer,copy:" + received);
  loadDefaultPrinter(entry);
  EXPECT_EQ(printerLabel(), queue + " (Local Raw Printer) on copy:" + received);
  bool listed = false;
  for (const CupsDestination& d : cupsDestinations()) {
    if (d.name != queue) continue;
    listed = true;
    EXPECT_TRUE(d.isDefault);
    EXPECT_EQ(d.deviceUri, "copy:" + received);
  }
  EXPECT_TRUE(listed);
  releasePrinterInfo();
}

// ---- tavox-print -------------------------------------------------------

test::CommandResult tavoxPrint(std::vector<std::string> args, std::vector<std::string> env = {}) {
  std::vector<std::string> argv = {TAVOX_PRINT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::runCommand(argv, "", env);
}

TEST(TavoxPrint, RunsTheJobOfThePrintButton) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", numbered(150), test::kPinnedTime);
  dir.write("b.txt", "b\n", test::kPinnedTime);
  dir.write("c.dat", "not a text match\n", test::kPinnedTime);
  const std::vector<int> before = jobIds(queue);
  test::CommandResult r = tavoxPrint({"-P", queue, "-f", "80x70", "-o", "-nl", "-d", dir.path(), "*.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The log: the job's line, then the formatter's messages as the command line gives them.
  test::CommandResult cli =
      test::runCommand({"env", "-C", dir.path(), TAVOX_BINARY, "-c80", "-nl", "a.txt", "b.txt"});
  EXPECT_EQ(r.out, "tavox -c80 -nl *.txt\n" + cli.err);
  EXPECT_EQ(cli.err, "a.txt\t\t3 page\nb.txt\t\t1 page\nTotal 4 page.\n");
  std::vector<int> after = jobIds(queue);
  ASSERT_EQ(after.size(), before.size() + 1);
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, *std::max_element(after.begin(), after.end()), job));
  EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(job.title, "*.txt");
  EXPECT_TRUE(test::readFile(received) == cli.out) << "the received document differs from tavox -c80 -nl a.txt b.txt";
}

TEST(TavoxPrint, DefaultDestinationAndPassThrough) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().makeDefault(queue)) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.ps", "%!PS\r\nshowpage\r\n");
  dir.write("b.txt", "abc");
  test::CommandResult r = tavoxPrint({"-f", "PostScript File", "-d", dir.path(), "a.ps", "b.txt", "missing.ps"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "tavox -ps a.ps b.txt missing.ps\na.ps\nb.txt isn't PostScript file.\nCreateFile(" + dir.path() +
                       "/missing.ps) error.\n");
  std::vector<test::ReceivedJob> jobs = cupsServer().jobs(queue);
  ASSERT_EQ(jobs.size(), 1u);
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, jobs[0].id, job));
  EXPECT_EQ(test::readFile(received), "%!PS\nshowpage\n");
}

TEST(TavoxPrint, FailuresGoToStandardErrorWithStatusOne) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().reject(queue));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
  };
  const std::string down = "CUPS_SERVER=localhost:" + std::to_string(test::freeLoopbackPort());
  const std::vector<Case> cases = {
      {{"-P", "nope", "a.txt"}, {}, "OpenPrinter for 'nope' failed: 1030\nThe printer or class does not exist.\n"},
      {{"-P", queue, "a.txt"}, {down}, "OpenPrinter for '" + queue + "' failed: 1282\nHost is down\n"},
      {{"-P", queue, "a.txt"},
       {},
       "StartDocPrinter on '" + ("copy:" + received).substr(0, 63) + "' failed: 1286\nDestination \"" + queue +
           "\" is not accepting jobs.\n"},
  };
  for (const Case& c : cases) {
    auto begin = std::chrono::steady_clock::now();
    test::CommandResult r = tavoxPrint(c.args, c.env);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_LT(seconds, 10.0);
  }
  EXPECT_TRUE(jobIds(queue).empty());
}

TEST(TavoxPrint, BadInvocationGivesTheUsageLine) {
  const std::string usage =
      "usage: tavox-print [-P printer] [-f format] [-o \"option text\"] [-d job-directory] file-text...\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"-x", "a.txt"}, {"-f", "9", "a.txt"}, {"-f", "90x90", "a.txt"}, {"-P"}}) {
    test::CommandResult r = tavoxPrint(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(usage), std::string::npos) << r.err;
  }
  test::CommandResult help = tavoxPrint({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: tavox-print [OPTION]... FILE...\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace tavox
