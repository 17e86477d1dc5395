// tavox-print against the private cupsd: the job of the Print button, its
// file arguments, its statuses and messages, and its failures on the way
// (a server that never answers, one stopped or killed in the middle of a
// job, a signal to tavox-print), each leaving nothing on disk or queue.
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cups_server.h"
#include "printed_pages.h"
#include "cli/cli.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::cupsServer;
using test::queueName;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

// The bound the tests give tavox-print, and what a test waits beyond it.
constexpr const char* kBound = "--timeout=1";
constexpr int kBoundMs = 1000;
constexpr int kLeewayMs = 4000;

const std::string kUsage =
    "usage: tavox-print [-P printer] [-f format] [-o \"option text\"] [-d job-directory]\n"
    "                   [-n copies] [--sides=one-sided|two-sided-long-edge|two-sided-short-edge]\n"
    "                   [--pages=RANGES] [--number-up=1|2|4|6|9|16] [--paper=NAME] [--collate=yes|no]\n"
    "                   [--send=auto|postscript|pdf] [--timeout=SECONDS] [--no-wait] file...\n";

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + " (with parentheses) and \\ back\n";
  return text;
}

// Jobs of the queue that are still on it (not ended).
int unfinishedJobs(const std::string& queue, test::CupsServer& server = cupsServer()) {
  int count = 0;
  for (const test::ReceivedJob& job : server.jobs(queue))
    if (job.state < IPP_JSTATE_CANCELED) ++count;
  return count;
}

bool emptyDirectory(const std::string& path) { return fs::is_empty(path); }

// The newest job of the queue (id 0 when it has none).
test::ReceivedJob latestJob(const std::string& queue, test::CupsServer& server = cupsServer()) {
  test::ReceivedJob latest;
  for (const test::ReceivedJob& job : server.jobs(queue))
    if (job.id > latest.id) latest = job;
  return latest;
}

// tavox-print with a temporary directory of its own, which must be empty
// again when it ends.
struct PrintRun {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out, err;
  bool tempLeftEmpty = false;
};

PrintRun tavoxPrint(const V& args, V env = {}) {
  test::TempDir temp;
  env.push_back("TMPDIR=" + temp.path());
  V argv = {TAVOX_PRINT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  test::CommandResult r = test::runCommand(argv, "", env);
  return {r.status, r.out, r.err, emptyDirectory(temp.path())};
}

int exitStatus(int waitStatus) {
  if (waitStatus < 0) return -1;
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return WEXITSTATUS(waitStatus);
}

TEST(TavoxPrint, RunsTheJobOfThePrintButton) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", numbered(150), test::kPinnedTime);
  dir.write("b.txt", "b\n", test::kPinnedTime);
  dir.write("c.dat", "not a text match\n", test::kPinnedTime);
  PrintRun r = tavoxPrint({"-P", queue, "-f", "80x70", "-o", "-nl", "-d", dir.path(), "*.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The log: the job's line, then the formatter's messages as the command line gives them.
  test::CommandResult cli = test::runCommand({"env", "-C", dir.path(), TAVOX_BINARY, "-c80", "-nl", "a.txt", "b.txt"});
  EXPECT_EQ(r.out, "tavox -c80 -nl *.txt\n" + cli.err);
  EXPECT_EQ(cli.err, "a.txt\t\t3 page\nb.txt\t\t1 page\nTotal 4 page.\n");
  std::vector<test::ReceivedJob> jobs = cupsServer().jobs(queue);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED);  // followed to its end before tavox-print ended
  EXPECT_EQ(jobs[0].title, "*.txt");
  EXPECT_TRUE(test::readFile(received) == cli.out) << "the received document differs from tavox -c80 -nl a.txt b.txt";
}

// Every row: the command, its status and messages, and nothing left behind.
TEST(TavoxPrint, StatusesAndMessages) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  const std::string refusing = queueName("rejecting");
  ASSERT_FALSE(cupsServer().addCopyQueue(refusing).empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().reject(refusing));
  ASSERT_TRUE(cupsServer().makeDefault(queue));

  test::TempDir dir;
  const std::string d = dir.path();
  dir.write("my notes.txt", "notes\n", test::kPinnedTime);
  dir.write("a.txt", "a\n", test::kPinnedTime);
  dir.write("a.ps", "%!PS\r\nshowpage\r\n");
  test::TempDir elsewhere;
  const std::string absolute = elsewhere.write("ja.txt", "\xe6\x97\xa5\xe6\x9c\xac\n", test::kPinnedTime);
  const std::string down = "CUPS_SERVER=localhost:" + std::to_string(test::freeLoopbackPort());
  test::SilentListener silent;
  const std::string silentServer = "localhost:" + std::to_string(silent.port());

  struct Row {
    V args;
    V env;
    int status;
    std::string out;  // "" for any when `err` is what matters
    std::string err;
    std::string document;  // what the queue receives ("" for nothing)
  };
  auto tavoxOf = [&](V names) {
    V argv = {"env", "-C", d, TAVOX_BINARY, "-c120"};
    argv.insert(argv.end(), names.begin(), names.end());
    return test::runCommand(argv).out;
  };
  const std::vector<Row> rows = {
      {{"-d", d, "my notes.txt"}, {}, 0, "tavox -c120 my notes.txt\nmy notes.txt\t1 page\n", "",
       tavoxOf({"my notes.txt"})},
      {{"-d", d, absolute}, {}, 0, "", "", tavoxOf({absolute})},
      {{"-d", d, "a.txt", "missing.txt"},
       {},
       1,
       "",
       "tavox-print: not every file was printed\n",
       tavoxOf({"a.txt", "missing.txt"})},
      {{"-d", d, "missing.txt"}, {}, 1, "", "tavox-print: nothing was printed\n", ""},
      {{"-d", d, "-o", "-bmissing.xbm", "a.txt"},
       {},
       1,
       "",
       "tavox-print: printed without the -b picture, which did not load\n",
       tavoxOf({"-bmissing.xbm", "a.txt"})},
      // A wrong formatter option, from -o or TAVOX: named, status 2, no job.
      {{"-d", d, "-o", "nl", "a.txt"},
       {},
       2,
       "",
       "tavox-print: -o: \"nl\" is not an option: options begin with \"-\" (tavox --help lists the options)\n",
       ""},
      {{"-d", d, "-o", "-nl -zz", "a.txt"},
       {},
       2,
       "",
       "tavox-print: -o: option not understood: -zz (tavox --help lists the options)\n",
       ""},
      {{"-d", d, "-o", "-c80", "a.txt"},
       {},
       2,
       "",
       "tavox-print: -o: \"-c80\" is a format, not an option: choose the format on its own (tavox --help lists "
       "the options)\n",
       ""},
      {{"-d", d, "a.txt"},
       {"TAVOX=-nl -q"},
       2,
       "",
       "tavox-print: TAVOX: option not understood: -q (tavox --help lists the options)\n",
       ""},
      {{"-d", d, "a.txt"},
       {"TAVOX=-nl notes"},
       2,
       "",
       "tavox-print: TAVOX: \"notes\" is not an option: options begin with \"-\" (tavox --help lists the options)\n",
       ""},
      {{"-d", d, "a.txt"},
       {"TAVOX=-c90"},
       2,
       "",
       "tavox-print: TAVOX: \"-c90\" is none of the formats (tavox --help lists the options)\n",
       ""},
      // TAVOX read as tavox reads it: its format, then its options before -o's.
      {{"-d", d, "-o", "-nh", "a.txt"}, {"TAVOX=-c80 -nl"}, 0, "tavox -c80 -nl -nh a.txt\na.txt\t\t1 page\n", "",
       tavoxOf({"-c80", "-nl", "-nh", "a.txt"})},
      {{"-d", d, "-f", "100x90", "a.txt"}, {"TAVOX=-c80 -nl"}, 0, "tavox -c100 -nl a.txt\na.txt\t\t1 page\n", "",
       tavoxOf({"-c100", "-nl", "a.txt"})},
      // The pass-through uses no formatter option, so none is refused.
      {{"-d", d, "-f", "PostScript File", "-o", "-zz", "a.ps"}, {"TAVOX=-q"}, 0, "tavox -ps a.ps\na.ps\n", "",
       "%!PS\nshowpage\n"},
      {{"-d", d, "-f", "PostScript File", "a.ps", "missing.ps"},
       {},
       1,
       "tavox -ps a.ps missing.ps\na.ps\nCreateFile(" + d + "/missing.ps) error.\n",
       "tavox-print: not every file was printed\n",
       "%!PS\nshowpage\n"},
      {{"-P", "nope", "a.txt"},
       {},
       1,
       "",
       "tavox-print: there is no queue nope on the print server at " + cupsServer().server() + ".\n",
       ""},
      {{"-P", queue, "a.txt"},
       {down},
       1,
       "",
       "tavox-print: the print server at " + down.substr(down.find('=') + 1) +
           " cannot be reached: CUPS is not running on this machine. Start it (as root: service cups start), or "
           "name the print server to use in CUPS_SERVER.\n",
       ""},
      {{"-P", refusing, "a.txt"}, {}, 1, "", "tavox-print: the queue " + refusing + " is not accepting jobs.\n", ""},
      {{kBound, "-P", queue, "a.txt"},
       {"CUPS_SERVER=" + silentServer},
       1,
       "",
       "tavox-print: the print server at " + silentServer + " is not answering\n",
       ""},
      {{kBound, "a.txt"},
       {"CUPS_SERVER=" + silentServer},
       1,
       "",
       "tavox-print: the print server at " + silentServer + " is not answering\n",
       ""},
      {{"--send=paper", "a.txt"}, {}, 2, "", "tavox-print: unknown --send choice: paper\n" + kUsage, ""},
      {{"--timeout=0", "a.txt"}, {}, 2, "", "tavox-print: --timeout wants a number of seconds: 0\n" + kUsage, ""},
      {{"-f", "90x90", "a.txt"}, {}, 2, "", "tavox-print: unknown format: 90x90\n" + kUsage, ""},
      {{}, {}, 2, "", "tavox-print: no file named\n" + kUsage, ""},
      {{"-x", "a.txt"}, {}, 2, "", "tavox-print: option not understood: -x\n" + kUsage, ""},
      {{"--colour=yes", "a.txt"}, {}, 2, "", "tavox-print: option not understood: --colour\n" + kUsage, ""},
      {{"-P"}, {}, 2, "", "tavox-print: -P needs a value\n" + kUsage, ""},
      {{"--no-wait=yes", "a.txt"}, {}, 2, "", "tavox-print: --no-wait takes no value\n" + kUsage, ""},
      {{"-n", "0", "a.txt"}, {}, 2, "",
       "tavox-print: the number of copies is a whole number from 1 to 9999, not \"0\"\n" + kUsage, ""},
      {{"--sides=both", "a.txt"}, {}, 2, "",
       "tavox-print: --sides is one-sided, two-sided-long-edge or two-sided-short-edge, not \"both\"\n" + kUsage, ""},
      {{"--pages=4-1", "a.txt"}, {}, 2, "",
       "tavox-print: --pages wants page numbers and ranges in ascending order, such as 1-4,7,10-, not \"4-1\"\n" +
           kUsage,
       ""},
      {{"--number-up=3", "a.txt"}, {}, 2, "",
       "tavox-print: --number-up is 1, 2, 4, 6, 9 or 16 pages on a sheet, not \"3\"\n" + kUsage, ""},
      {{"--paper=a5", "a.txt"}, {}, 2, "", "tavox-print: --paper is a4, letter, a3, b4, b5 or legal, not \"a5\"\n" + kUsage,
       ""},
      {{"--collate=maybe", "a.txt"}, {}, 2, "", "tavox-print: --collate is yes or no, not \"maybe\"\n" + kUsage, ""},
      {{"--send=pdf", "-h"}, {}, 0, std::string(cli::tavoxPrintHelp), "", ""},
  };
  for (const Row& row : rows) {
    const std::string label = testing::PrintToString(row.args);
    ::unlink(received.c_str());
    auto begin = std::chrono::steady_clock::now();
    PrintRun r = tavoxPrint(row.args, row.env);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    EXPECT_EQ(r.status, row.status) << label << r.err;
    EXPECT_EQ(r.err, row.err) << label;
    if (!row.out.empty()) {
      EXPECT_EQ(r.out, row.out) << label;
    }
    EXPECT_TRUE(r.tempLeftEmpty) << label;
    EXPECT_LT(took.count(), kBoundMs + kLeewayMs) << label;  // a bound, not a measurement
    EXPECT_EQ(unfinishedJobs(queue), 0) << label;
    if (!row.document.empty()) {
      EXPECT_TRUE(fs::exists(received) && test::readFile(received) == row.document) << label;
    } else {
      EXPECT_FALSE(fs::exists(received)) << label;
    }
  }
  EXPECT_TRUE(cupsServer().jobs(refusing).empty());
}

TEST(TavoxPrint, AnyNumberOfFilesPrints) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  V names;
  for (int i = 0; i < 2000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "note_%04d.txt", i);
    dir.write(name, "note " + std::to_string(i) + "\n", test::kPinnedTime);
    names.push_back(name);
  }
  PrintRun r = tavoxPrint({"-P", queue, "-d", dir.path(), "*.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nTotal 2000 page.\n"), std::string::npos) << r.out.substr(r.out.size() - 200);
  V args = {"env", "-C", dir.path(), TAVOX_BINARY, "-c120"};
  args.insert(args.end(), names.begin(), names.end());
  EXPECT_TRUE(test::readFile(received) == test::runCommand(args).out);
}

// The job's title (job-name, as CUPS keeps it) is the file text as typed,
// whatever characters it holds.
TEST(TavoxPrint, JobTitleIsTheNamesAsTyped) {
  const std::string queue = queueName("raw");
  ASSERT_FALSE(cupsServer().addCopyQueue(queue).empty()) << cupsServer().why();
  test::TempDir dir;
  for (const std::string name : {"br[1].txt", "a\"b.txt", "back\\slash.txt", "what?.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt"}) {
    dir.write(name, "text\n", test::kPinnedTime);
    PrintRun r = tavoxPrint({"-P", queue, "-d", dir.path(), name});
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(latestJob(queue).title, name);
  }
}

// A job that the server holds but has not printed when the wait ends is
// not reported printed: status 3, its state and reasons named. With
// --no-wait the job is left queued at once, as lp does.
TEST(TavoxPrint, QueuedJobIsToldApartFromPrintedAndFailed) {
  const std::string held = queueName("held"), stopped = queueName("stopped"), raw = queueName("raw");
  const std::string heldReceived = cupsServer().addCopyQueue(held);
  ASSERT_FALSE(heldReceived.empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().holdNewJobs(held)) << cupsServer().why();
  ASSERT_FALSE(cupsServer().addCopyQueue(stopped).empty()) << cupsServer().why();
  ASSERT_TRUE(cupsServer().disable(stopped)) << cupsServer().why();
  const std::string rawReceived = cupsServer().addCopyQueue(raw);
  ASSERT_FALSE(rawReceived.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", "a\n", test::kPinnedTime);
  const std::string document = test::runCommand({"env", "-C", dir.path(), TAVOX_BINARY, "-c120", "a.txt"}).out;

  struct Row {
    std::string queue;
    V options;
    int status;
    std::string err;  // with N for the job's id
    int state;        // the job's state on the server then; 0: any
  };
  const std::vector<Row> rows = {
      {held, {kBound}, 3, "tavox-print: job N on " + held + " is still held, not printed yet: job-hold-until-specified\n",
       IPP_JSTATE_HELD},
      {stopped, {kBound}, 3,
       "tavox-print: job N on " + stopped + " is still pending, not printed yet: the printer is stopped (Paused)\n",
       IPP_JSTATE_PENDING},
      {stopped, {"--no-wait"}, 0, "tavox-print: queued as job N on " + stopped + "\n", IPP_JSTATE_PENDING},
      {raw, {"--no-wait"}, 0, "tavox-print: queued as job N on " + raw + "\n", 0},
  };
  for (const Row& row : rows) {
    const std::string label = row.queue + " " + testing::PrintToString(row.options);
    V args = row.options;
    args.insert(args.end(), {"-P", row.queue, "-d", dir.path(), "a.txt"});
    PrintRun r = tavoxPrint(args);
    const test::ReceivedJob job = latestJob(row.queue);
    ASSERT_GT(job.id, 0) << label;
    std::string err = row.err;
    err.replace(err.find(" N "), 3, " " + std::to_string(job.id) + " ");
    EXPECT_EQ(r.status, row.status) << label;
    EXPECT_EQ(r.err, err) << label;
    EXPECT_EQ(r.out, "tavox -c120 a.txt\na.txt\t\t1 page\n") << label;
    EXPECT_TRUE(r.tempLeftEmpty) << label;
    if (row.state != 0) {
      EXPECT_EQ(job.state, row.state) << label;
    }
  }
  // What was queued is the whole document: released, the held job prints it.
  const test::ReceivedJob job = latestJob(held);
  ASSERT_EQ(test::runCommand({"lp", "-h", cupsServer().server(), "-i", std::to_string(job.id), "-H", "resume"}).status, 0);
  test::ReceivedJob done;
  ASSERT_TRUE(cupsServer().waitForJob(held, job.id, done)) << cupsServer().errorLog();
  EXPECT_EQ(done.state, IPP_JSTATE_COMPLETED);
  EXPECT_TRUE(test::readFile(heldReceived) == document);
  ASSERT_TRUE(cupsServer().waitForJob(raw, latestJob(raw).id, done)) << cupsServer().errorLog();
  EXPECT_TRUE(test::readFile(rawReceived) == document);
  EXPECT_TRUE(cupsServer().cancelAll(stopped));
}

// ---- In the middle of a job --------------------------------------------

// tavox-print reading a named pipe that the test fills, so that the job is
// under way on the server while the test acts.
class JobUnderWay {
 public:
  JobUnderWay(const std::string& server, const std::string& queue, V extra = {}) {
    fifo_ = dir_.path() + "/input.txt";
    ::mkfifo(fifo_.c_str(), 0600);
    V argv = {TAVOX_PRINT_BINARY, kBound, "-P", queue};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(fifo_);
    child_ = std::make_unique<test::Child>(argv, V{"CUPS_SERVER=" + server, "TMPDIR=" + temp_.path()});
    for (int i = 0; i < 500 && fd_ < 0; ++i) {
      fd_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, 0);
  }
  ~JobUnderWay() { close(); }
  bool open() const { return fd_ >= 0; }
  // Writes lines of text; false when the reader has gone.
  bool feed(int lines) {
    const std::string text = numbered(lines);
    return fd_ >= 0 && ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // Feeds from a thread of its own until closed, so that the test may stop
  // the program's server while the program writes.
  void feedInBackground() {
    feeder_ = std::thread([this] {
      while (!stop_ && feed(200)) {
      }
    });
  }
  void close() {
    stop_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (feeder_.joinable()) feeder_.join();
  }
  test::Child& child() { return *child_; }
  bool tempLeftEmpty() const { return emptyDirectory(temp_.path()); }

 private:
  test::TempDir dir_, temp_;
  std::string fifo_;
  std::unique_ptr<test::Child> child_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread feeder_;
};

bool waitForAJob(test::CupsServer& server, const std::string& queue) {
  for (int i = 0; i < 500; ++i) {
    if (!server.jobs(queue).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A server of the test's own, for those that stop or kill it.
struct OwnServer {
  OwnServer() {
    started = server.start();
    cupsServer().select();  // the program's other tests keep theirs
  }
  ~OwnServer() { cupsServer().select(); }
  test::CupsServer server;
  bool started = false;
};

TEST(TavoxPrintMidJob, ServerThatStopsAnsweringIsGivenUpAndTheJobCancelled) {
  OwnServer own;
  ASSERT_TRUE(own.started) << own.server.why();
  const std::string queue = "stopped";
  ASSERT_FALSE(own.server.addCopyQueue(queue).empty()) << own.server.why();
  JobUnderWay job(own.server.server(), queue);
  ASSERT_TRUE(job.open());
  ASSERT_TRUE(job.feed(5000));  // more than the document channel holds: the job's data flows
  ASSERT_TRUE(waitForAJob(own.server, queue));
  own.server.pause();
  job.feedInBackground();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  job.close();
  int status = exitStatus(job.child().wait(2 * kBoundMs + kLeewayMs));  // the exchange, then the cancel
  own.server.resume();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(job.child().err(), "tavox-print: the print server at " + own.server.server() + " is not answering\n");
  EXPECT_TRUE(job.tempLeftEmpty());
  // Once the server goes on, the abandoned job ends without printing.
  std::vector<test::ReceivedJob> jobs = own.server.jobs(queue);
  ASSERT_EQ(jobs.size(), 1u);
  test::ReceivedJob ended;
  ASSERT_TRUE(own.server.waitForJob(queue, jobs[0].id, ended, 10000))
      << "state " << own.server.jobs(queue)[0].state << own.server.errorLog();
  EXPECT_NE(ended.state, IPP_JSTATE_COMPLETED);
}

TEST(TavoxPrintMidJob, LostConnectionIsSaidAndNamesTheServer) {
  OwnServer own;
  ASSERT_TRUE(own.started) << own.server.why();
  const std::string queue = "killed";
  ASSERT_FALSE(own.server.addCopyQueue(queue).empty()) << own.server.why();
  JobUnderWay job(own.server.server(), queue);
  ASSERT_TRUE(job.open());
  ASSERT_TRUE(job.feed(5000));
  ASSERT_TRUE(waitForAJob(own.server, queue));
  own.server.kill();
  job.feedInBackground();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  job.close();
  int status = exitStatus(job.child().wait(2 * kBoundMs + kLeewayMs));
  EXPECT_EQ(status, 1);
  const std::string err = job.child().err();
  EXPECT_EQ(err.rfind("tavox-print: the connection to the print server at " + own.server.server() + " was lost", 0),
            0u)
      << err;
  EXPECT_TRUE(job.tempLeftEmpty());
}

// The printer of a driverless queue killed while its job is processing:
// the job does not complete, and tavox-print does not say it printed.
TEST(TavoxPrintMidJob, PrinterThatGoesAwayIsNotReportedPrinted) {
  const std::string queue = queueName("pwg");
  ASSERT_FALSE(cupsServer().addDriverlessQueue(queue, "image/pwg-raster").empty()) << cupsServer().why();
  test::TempDir dir, temp;
  dir.write("long.txt", numbered(3000), test::kPinnedTime);  // 30 pages to rasterize: the job processes a while
  test::Child child({TAVOX_PRINT_BINARY, "--timeout=3", "-P", queue, "-d", dir.path(), "long.txt"},
                    {"TMPDIR=" + temp.path()});
  test::ReceivedJob job;
  for (int i = 0; i < 1000 && job.state != IPP_JSTATE_PROCESSING; ++i) {
    job = latestJob(queue);
    if (job.state != IPP_JSTATE_PROCESSING) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(job.state, IPP_JSTATE_PROCESSING) << cupsServer().errorLog();
  cupsServer().killPrinter(queue);
  EXPECT_EQ(exitStatus(child.wait(30000)), 3);
  // The printer's own words depend on the moment CUPS's backend lost it;
  // the rest is fixed.
  const std::string err = child.err();
  const std::regex said("tavox-print: job " + std::to_string(job.id) + " on " + queue +
                        " is still (processing|pending), not printed yet(: [^\n]+)?\n");
  EXPECT_TRUE(std::regex_match(err, said)) << err;
  EXPECT_TRUE(emptyDirectory(temp.path()));
  EXPECT_NE(latestJob(queue).state, IPP_JSTATE_COMPLETED);
  EXPECT_TRUE(cupsServer().cancelAll(queue));
}

// A signal while the server has stopped answering in the middle of the
// document ends the program at once, long before its bound.
TEST(TavoxPrintMidJob, SignalWhileTheServerIsStoppedEndsAtOnce) {
  OwnServer own;
  ASSERT_TRUE(own.started) << own.server.why();
  const std::string queue = "stopped";
  ASSERT_FALSE(own.server.addCopyQueue(queue).empty()) << own.server.why();
  test::TempDir dir, temp;
  const std::string fifo = dir.path() + "/input.txt";
  ::mkfifo(fifo.c_str(), 0600);
  test::Child child({TAVOX_PRINT_BINARY, "--timeout=60", "-P", queue, fifo},
                    {"CUPS_SERVER=" + own.server.server(), "TMPDIR=" + temp.path()});
  int fd = -1;
  for (int i = 0; i < 500 && fd < 0; ++i) {
    fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(fd, 0);
  ::fcntl(fd, F_SETFL, 0);
  const std::string text = numbered(5000);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_TRUE(waitForAJob(own.server, queue));
  own.server.pause();
  // More than the socket holds: tavox-print is held in a write to the server.
  std::thread feeder([&] {
    for (int i = 0; i < 20 && ::write(fd, text.data(), text.size()) > 0; ++i) {
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  child.signal(SIGINT);
  const int status = exitStatus(child.wait(kBoundMs + kLeewayMs));
  ::close(fd);
  feeder.join();
  own.server.resume();
  EXPECT_EQ(status, 128 + SIGINT);
  EXPECT_EQ(child.err(), "tavox-print: the job was cancelled\n");
  EXPECT_TRUE(emptyDirectory(temp.path()));
}

TEST(TavoxPrintMidJob, SignalCancelsTheJobOnTheServer) {
  // SIGTERM with the document kept for a PDF: its private files go too.
  for (int signal : {SIGINT, SIGTERM}) {
    const std::string queue = queueName(signal == SIGINT ? "int" : "term");
    const std::string received = cupsServer().addCopyQueue(queue);
    ASSERT_FALSE(received.empty()) << cupsServer().why();
    JobUnderWay job(cupsServer().server(), queue, signal == SIGINT ? V{} : V{"--send=pdf"});
    ASSERT_TRUE(job.open());
    ASSERT_TRUE(job.feed(5000));
    ASSERT_TRUE(waitForAJob(cupsServer(), queue));
    job.child().signal(signal);
    job.feedInBackground();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    job.close();
    int status = exitStatus(job.child().wait(kBoundMs + kLeewayMs));
    EXPECT_EQ(status, 128 + signal);
    EXPECT_EQ(job.child().err(), "tavox-print: the job was cancelled\n");
    EXPECT_TRUE(job.tempLeftEmpty());
    std::vector<test::ReceivedJob> jobs = cupsServer().jobs(queue);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
    EXPECT_FALSE(fs::exists(received));
  }
}

TEST(TavoxPrintMidJob, SignalWhileWaitingForASilentServerEndsAtOnce) {
  test::SilentListener silent;
  test::TempDir temp;
  test::Child child({TAVOX_PRINT_BINARY, "--timeout=60", "-P", "q", "a.txt"},
                    {"CUPS_SERVER=localhost:" + std::to_string(silent.port()), "TMPDIR=" + temp.path()});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  child.signal(SIGINT);
  EXPECT_EQ(exitStatus(child.wait(kBoundMs + kLeewayMs)), 128 + SIGINT);  // long before the 60 s bound
  EXPECT_EQ(child.err(), "tavox-print: the job was cancelled\n");
}

// ---- A busy server ----------------------------------------------------

// Answers whose body comes a while after their header, as a busy cupsd
// sends them, are waited for: the job prints.
TEST(TavoxPrintBusyServer, AnswersThatComeInPiecesAreWaitedFor) {
  const std::string queue = queueName("raw");
  const std::string received = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(received.empty()) << cupsServer().why();
  test::TempDir dir;
  dir.write("a.txt", numbered(150), test::kPinnedTime);
  test::SlowAnswers slow(cupsServer().port(), 300);
  PrintRun r = tavoxPrint({"-P", queue, "-d", dir.path(), "a.txt"}, {"CUPS_SERVER=" + slow.server()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "tavox -c120 a.txt\na.txt\t\t2 page\n");
  EXPECT_GT(slow.delayed(), 5);
  EXPECT_TRUE(test::readFile(received) == test::runCommand({"env", "-C", dir.path(), TAVOX_BINARY, "-c120", "a.txt"}).out);
}

// Fifty tavox-print at once on one driverless queue: every job prints.
// (Correctness, not speed: the bound is wide, as the queue prints the jobs
// one after another.)
TEST(TavoxPrintBusyServer, FiftyJobsAtOnceAllPrint) {
  const std::string queue = queueName("pwg");
  const std::string kept = cupsServer().addDriverlessQueue(queue, "image/pwg-raster");
  ASSERT_FALSE(kept.empty()) << cupsServer().why();
  test::TempDir dir, temp;
  dir.write("a.txt", "a\n", test::kPinnedTime);
  constexpr int kJobs = 50;
  std::vector<std::unique_ptr<test::Child>> children;
  for (int i = 0; i < kJobs; ++i)
    children.push_back(std::make_unique<test::Child>(
        V{TAVOX_PRINT_BINARY, "--timeout=150", "-P", queue, "-d", dir.path(), "a.txt"}, V{"TMPDIR=" + temp.path()}));
  int printed = 0;
  for (auto& child : children) {
    const int status = exitStatus(child->wait(200000));
    const std::string err = child->err();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    if (status == 0 && err.empty()) ++printed;
  }
  std::printf("%d of %d jobs printed\n", printed, kJobs);
  EXPECT_EQ(printed, kJobs);
  int completed = 0;
  for (const test::ReceivedJob& job : cupsServer().jobs(queue)) completed += job.state == IPP_JSTATE_COMPLETED;
  EXPECT_EQ(completed, kJobs);
  EXPECT_EQ(test::keptFiles(kept, ".pwg").size(), static_cast<std::size_t>(kJobs));
  EXPECT_TRUE(emptyDirectory(temp.path()));
}

}  // namespace
}  // namespace tavox
