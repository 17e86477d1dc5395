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
#include "frontend/message_log.h"
#include "frontend/printer_destination.h"
#include "frontend/spool/cups_spooler.h"
#include "frontend_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::cupsServer;
using V = std::vector<std::string>;

using test::queueName;

// Completed jobs are listed too, so an empty result means that no job was made on the queue, not
// merely that none is waiting. The failure tests rely on that.
std::vector<int> jobIds(const std::string& queue) {
  std::vector<int> ids;
  for (const auto& job : cupsServer().jobs(queue)) ids.push_back(job.id);
  return ids;
}

// What `tavox ARGS` writes when run in `dir`.
std::string commandLineDocument(const std::string& dir, std::vector<std::string> args) {
  // env -C changes the directory of the child alone, so the file names can be relative, as they
  // are in a request's fileText, and the test program's own directory stays as it is.
  std::vector<std::string> argv = {"env", "-C", dir, TAVOX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  test::CommandResult result = test::runCommand(argv);
  // ASSERT_EQ needs a function returning void, so a failed run is recorded here and whatever
  // output there was still goes into the caller's comparison.
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

// Parentheses and the backslash are special inside PostScript strings, so each line has characters
// that need escaping in the document. A count of 0 gives an empty text.
std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + " (with parentheses) and \\ back\n";
  return text;
}

// Holds copies of what the spooler, the log view and the box recorder knew, because those objects
// end with runJob.
struct JobResult {
  PrintJobResult result;
  int jobId = 0;
  bool finished = false;
  std::vector<std::string> log;
  std::vector<std::string> boxes;
  double seconds = 0;
};

// Runs one job to its end on the client's side with a spooler, log and recorder of its own, so
// nothing carries over between jobs. cupsd may still be processing the job on return: callers use
// waitForJob with jobId before they read the received file.
JobResult runJob(const PrintJobRequest& request, const PrinterDestination& printer) {
  JobResult r;
  test::BoxRecorder boxes;
  StringLogView view;
  MessageLog log(boxes);
  log.bind(&view);
  CupsSpooler spooler;
  // The steady clock is not moved by changes of the system time, so the tests can set upper bounds
  // on seconds.
  auto begin = std::chrono::steady_clock::now();
  r.result = runPrintJob(spooler, request, PrintJobContext{printer, log, boxes});
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  r.jobId = spooler.jobId();
  r.finished = spooler.finished();
  r.log.assign(view.lines.begin(), view.lines.end());
  r.boxes = boxes.texts();
  return r;
}

TEST(CupsJob, DefaultFormatOverTwoFilesArrivesAsTheCommandLineDocument) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  // This must come before cupsDefaultDestination() below, which is expected to find this queue.
  ASSERT_TRUE(cupsServer().makeDefault(queue)) << cupsServer().why();

  test::TempDir dir;
  dir.write("a.txt", numbered(2500), test::kPinnedTime);  // many pages, many writes
  // Carriage return, tab and form feed go through both paths here, beside the plain lines of
  // a.txt.
  dir.write("b.txt", "second file\r\n\tindented\fafter a form feed\n", test::kPinnedTime);

  // The current printer is the CUPS default, as at the dialog's start.
  const PrinterDestination printer = cupsDefaultDestination();
  EXPECT_EQ(printer.name, queue);
  EXPECT_EQ(printer.uri, "copy:" + received);
  PrintJobRequest request;
  request.layoutOption = "-c120";
  request.directory = dir.path();
  request.fileText = "a.txt b.txt";

  JobResult r = runJob(request, printer);
  ASSERT_EQ(r.result.status, JobStatus::printed) << r.result.message;
  // The streamed message is evaluated only when the check fails, which is when boxes has a first
  // element, so the index is valid.
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
  EXPECT_TRUE(r.finished);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log[0], "tavox -c120 a.txt b.txt");
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(r.log.back().rfind("Total ", 0), 0u) << r.log.back();

  test::ReceivedJob job;
  // The backend writes the received file while cupsd processes the job, so reading it before the
  // job has ended could give a partial document.
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job)) << cupsServer().errorLog();
  EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(job.title, "a.txt b.txt");
  const std::string expected = commandLineDocument(dir.path(), {"-c120", "a.txt", "b.txt"});
  // Guards the test's own input: at 131072 bytes or fewer, the comparison below would no longer
  // cover a document that spans several buffers.
  ASSERT_GT(expected.size(), 65536u * 2);  // more than one buffer of the document sink
  const std::string actual = test::readFile(received);
  EXPECT_EQ(actual.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two documents of over 128 KiB; the
  // size check above still gives figures.
  EXPECT_TRUE(actual == expected) << "the received document differs from tavox -c120 a.txt b.txt";
}

TEST(CupsJob, PostScriptFilePassesThroughWithLineFeedsAndReportsTextFiles) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.ps", "%!PS\r\n/Courier findfont 10 scalefont setfont\r\nshowpage\r\n");
  dir.write("b.txt", "abc");
  // This file starts with "%%" instead of "%!" and has no final line feed; it is still expected to
  // count as PostScript.
  dir.write("c.ps", "%%Title: x\nshowpage");

  PrinterDestination printer{queue, "", "copy:" + received};
  PrintJobRequest request;
  request.layoutOption = "-ps";
  request.optionText = "-nl";  // not used by the pass-through
  request.directory = dir.path();
  request.fileText = "a.ps b.txt c.ps";
  JobResult r = runJob(request, printer);
  ASSERT_EQ(r.result.status, JobStatus::printed) << r.result.message;
  EXPECT_TRUE(r.boxes.empty());
  // The refused b.txt gets a log line in its place among the files, not a box, and the job still
  // counts as printed.
  EXPECT_EQ(r.log, (std::vector<std::string>{"tavox -ps a.ps b.txt c.ps", "a.ps", "b.txt isn't PostScript file.",
                                             "c.ps"}));
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job)) << cupsServer().errorLog();
  EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(job.title, "a.ps b.txt c.ps");
  // Each CR LF of a.ps has become a line feed, b.txt adds nothing, and c.ps has gained the line
  // feed missing at its end.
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
  // The text has 2269 characters: ten names of 36, fifty of 37 and 59 blanks.
  ASSERT_GT(fileText.size(), 1000u);
  PrinterDestination printer{queue, "", ""};
  PrintJobRequest request;
  request.directory = dir.path();
  request.fileText = fileText;
  JobResult r = runJob(request, printer);
  ASSERT_EQ(r.result.status, JobStatus::printed) << r.result.message;
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
  EXPECT_TRUE(r.finished);
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job)) << cupsServer().errorLog();
  EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
  // Six names with their blanks take 222 characters, so the title ends 33 characters into the
  // seventh, at "number_6.". The cut affects the title alone: the document below must still
  // contain all 60 files.
  EXPECT_EQ(job.title, fileText.substr(0, 255));  // the length of an IPP name
  // The request leaves layoutOption at its default, which has to give the same document as an
  // explicit -c120.
  V args = {"-c120"};
  args.insert(args.end(), names.begin(), names.end());
  EXPECT_TRUE(test::readFile(received) == commandLineDocument(dir.path(), args));
}

TEST(CupsJob, UnknownPrinterFailsAtOpenWithoutAJob) {
  const std::string queue = queueName("raw");
  // A working queue exists beside the unknown name, so the last check can show that the job was
  // not sent there instead.
  ASSERT_FALSE(cupsServer().addCopyQueue(queue).empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n");
  PrinterDestination printer{"no_such_printer", "", "LPT1:"};
  PrintJobRequest request;
  request.directory = dir.path();
  request.fileText = "a.txt";
  JobResult r = runJob(request, printer);
  EXPECT_EQ(r.result.status, JobStatus::notOpened);
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"OpenPrinter for 'no_such_printer' failed: 1030",
                                               "The printer or class does not exist."}));
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(r.jobId, 0);
  EXPECT_LT(r.seconds, 10.0);
  EXPECT_TRUE(jobIds(queue).empty());
}

TEST(CupsJob, NoPrinterAtAllFailsAtOpen) {
  PrinterDestination printer;  // no default printer: all empty
  PrintJobRequest request;
  request.fileText = "a.txt";
  // With a directory that does not exist, the single expected failure is the printer's: opening it
  // comes before any complaint about the files.
  request.directory = "/nonexistent";
  JobResult r = runJob(request, printer);
  EXPECT_EQ(r.result.status, JobStatus::notOpened);
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"OpenPrinter for '' failed: 1030",
                                               "The printer or class does not exist."}));
}

TEST(CupsJob, ServerDownFailsAtOnceAndIsToldApart) {
  const int port = test::freeLoopbackPort();
  const std::string down = "localhost:" + std::to_string(port);
  // The setting outlasts this statement, so everything that needs the dead port runs before the
  // server is set back below.
  cupsSetServer(down.c_str());
  PrinterDestination printer{"any", "", ""};
  PrintJobRequest request;
  request.fileText = "a.txt";
  request.directory = "/nonexistent";
  JobResult r = runJob(request, printer);
  const PrinterDestination none = cupsDefaultDestination();  // no server: no default printer
  // Set back before the first check, so that later tests reach the private cupsd again whatever
  // the outcome here.
  cupsSetServer(cupsServer().server().c_str());
  EXPECT_EQ(r.result.status, JobStatus::notOpened);
  // The number and text differ from those for an unknown printer, which is how a user can tell the
  // two cases apart.
  EXPECT_EQ(r.boxes, (std::vector<std::string>{"OpenPrinter for 'any' failed: 1282", "Host is down"}));
  EXPECT_TRUE(r.log.empty());
  EXPECT_LT(r.seconds, 10.0);
  EXPECT_EQ(none.name, "");
  EXPECT_EQ(none.makeAndModel, "");
  EXPECT_EQ(none.uri, "");
}

TEST(CupsJob, RejectingQueueFailsAtStartWithoutAJob) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().reject(queue)) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n");
  PrinterDestination printer{queue, "", "copy:" + received};
  PrintJobRequest request;
  request.directory = dir.path();
  request.fileText = "a.txt";
  JobResult r = runJob(request, printer);
  EXPECT_EQ(r.result.status, JobStatus::notOpened);
  // Unlike an unknown printer, a rejecting queue opens and fails one step later, at the start of
  // the document. That message names the device URI, cut to 63 characters, not the queue.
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
  PrinterDestination printer{queue, "", ""};
  PrintJobRequest request;
  request.directory = dir.path();
  // Without its leading dash this is no valid option; the log below shows -h run in place of it,
  // which prints the usage text and makes no pages.
  request.optionText = "nl";
  request.fileText = "a.txt";
  JobResult r = runJob(request, printer);
  EXPECT_EQ(r.result.status, JobStatus::nothingPrinted);
  // The job had been created by then, so it has an id, and finished is true although it ends
  // canceled.
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.boxes, std::vector<std::string>{texts::wrongOption});
  ASSERT_GE(r.log.size(), 2u);
  EXPECT_EQ(r.log[0], "tavox -c120 -h a.txt");
  EXPECT_EQ(r.log[1].rfind("tavox for Windows95/NT Version 4.06", 0), 0u);  // the usage banner
  test::ReceivedJob job;
  ASSERT_TRUE(cupsServer().waitForJob(queue, r.jobId, job));
  EXPECT_EQ(job.state, IPP_JSTATE_CANCELED);
  // addCopyQueue returns a path without creating the file, so its absence shows that the backend
  // received nothing for the canceled job.
  EXPECT_FALSE(std::filesystem::exists(received));
}

TEST(CupsJob, DefaultDestinationAndDestinations) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().makeDefault(queue)) << cupsServer().why();
  const PrinterDestination printer = cupsDefaultDestination();
  EXPECT_EQ(printer.name, queue);
  EXPECT_EQ(printer.makeAndModel, "Local Raw Printer");
  EXPECT_EQ(printer.uri, "copy:" + received);
  EXPECT_EQ(printerLabel(printer), queue + " (Local Raw Printer) on copy:" + received);
  bool listed = false;
  for (const CupsDestination& d : cupsDestinations()) {
    // The server is shared by the whole program, so queues of other tests may be listed too.
    if (d.name != queue) continue;
    listed = true;
    EXPECT_TRUE(d.isDefault);
    EXPECT_EQ(d.deviceUri, "copy:" + received);
  }
  // Without this check the loop would pass silently if the queue were missing from the list.
  EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace tavox
