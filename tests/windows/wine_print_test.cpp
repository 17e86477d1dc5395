// tavox-print.exe under Wine against a private cupsd: Wine's spooler lists
// the queues of the server that CUPS_SERVER names and delivers a RAW job to
// a raw queue byte for byte, so the bytes a copy queue receives must be
// tavox.exe's document. A Linux program (it starts cupsd and reads what
// arrives); the Windows build runs it with the paths of its programs in
// TAVOX_PRINT_EXE and TAVOX_EXE (and its spooler's test program in
// TAVOX_WINSPOOL_TESTS), in the Wine prefix of WINEPREFIX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "cups_server.h"
#include "support/test_support.h"

namespace tavox::test {

std::string queueName(const char* suffix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->name()) + "_" + suffix;
}

namespace {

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

std::string program(const char* variable) {
  const char* path = std::getenv(variable);
  return path != nullptr ? path : "";
}

// The Windows name of a Linux path: Wine's drive Z: is the root.
std::string windowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct WineRun {
  int status = -1;
  std::string out, err;
};

// A Windows program under Wine, its exit status as the program gave it;
// standard input from `input` when given, `environment` added to its own.
WineRun wine(const std::string& exe, const V& arguments, const std::string& input = "", const V& environment = {}) {
  V argv = input.empty() ? V{"wine", exe} : V{"bash", "-c", "exec \"$@\" < \"$0\"", input, "wine", exe};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  V variables = {"CUPS_SERVER=" + cupsServer().server()};
  variables.insert(variables.end(), environment.begin(), environment.end());
  Child child(argv, variables);
  const int status = child.wait(120000);
  return {status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, child.out(), child.err()};
}

// What a copy queue received once `count` jobs have come and ended.
std::string received(const std::string& queue, const std::string& out, std::size_t count = 1) {
  // Wine hands the job to CUPS a moment after EndDocPrinter.
  for (int waited = 0; cupsServer().jobs(queue).size() < count && waited < 20000; waited += 50) ::usleep(50 * 1000);
  for (const ReceivedJob& job : cupsServer().jobs(queue)) {
    ReceivedJob ended;
    EXPECT_TRUE(cupsServer().waitForJob(queue, job.id, ended)) << "job " << job.id << " of " << queue;
  }
  EXPECT_EQ(cupsServer().jobs(queue).size(), count) << "jobs on " << queue;
  return fileBytes(out);
}

class WinePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (printExe.empty() || tavoxExe.empty()) GTEST_SKIP() << "TAVOX_PRINT_EXE and TAVOX_EXE name no programs";
  }
  const std::string printExe = program("TAVOX_PRINT_EXE");
  const std::string tavoxExe = program("TAVOX_EXE");
  TempDir dir;
  const std::string windowsDir = windowsPath(dir.path());
};

TEST_F(WinePrint, JobsArriveAsTavoxWritesThem) {
  // What the queue must receive: what tavox.exe writes for the file given
  // these options, or for the file on standard input (PostScript, which it
  // copies through), or the file's bytes with LF line ends.
  enum class Expected { formatted, copiedThrough, lineEndsMadeLf };
  struct Case {
    const char* what;
    V printOptions;        // before the file argument
    std::string name;      // the file, in the job directory
    std::string bytes;
    std::string argument;  // what tavox-print.exe is given: a name or a pattern
    Expected expected;
    V tavoxOptions;
    V environment = {};  // tavox-print.exe's, beside CUPS_SERVER
  };
  const std::string postScript =
      "%!PS-Adobe-3.0\n/Courier findfont 12 scalefont setfont\n72 720 moveto (pass) show\nshowpage\n";
  const std::vector<Case> cases = {
      {"a Japanese file found by a wildcard, -c80 -k", {"-f", "-c80", "-o", "-k"}, "日本語のメモ.txt",
       "日本語のテキスト、半角ｶﾀｶﾅ\n┌──┬──┐\n│表│罫│\n└──┴──┘\n", "日本語*.txt", Expected::formatted, {"-c80", "-k"}},
      {"PostScript passed through", {"-f", "PostScript File"}, "page.ps", postScript, "page.ps", Expected::copiedThrough,
       {}},
      {"PostScript passed through, its CR LF made LF", {"-f", "7"}, "dos.ps",
       std::regex_replace(postScript, std::regex("\n"), "\r\n"), "dos.ps", Expected::lineEndsMadeLf, {}},
      {"TAVOX's format and options, then -o's", {"-o", "-nl"}, "notes.txt", "a note\n", "notes.txt",
       Expected::formatted, {"-c80", "-k", "-nl"}, {"TAVOX=-c80 -k"}},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string queue = queueName(std::to_string(row++).c_str());
    const std::string out = cupsServer().addCopyQueue(queue);
    ASSERT_FALSE(out.empty());
    const std::string file = dir.write(c.name, c.bytes, kPinnedTime);
    V arguments = {"-P", queue, "-d", windowsDir};
    arguments.insert(arguments.end(), c.printOptions.begin(), c.printOptions.end());
    arguments.push_back(c.argument);
    const WineRun print = wine(printExe, arguments, "", c.environment);
    EXPECT_EQ(print.status, 0) << print.err;
    std::string expected = std::regex_replace(c.bytes, std::regex("\r\n"), "\n");
    if (c.expected != Expected::lineEndsMadeLf) {
      V tavoxArguments = c.tavoxOptions;
      if (c.expected == Expected::formatted) tavoxArguments.push_back(windowsDir + "\\" + c.name);
      const WineRun document = wine(tavoxExe, tavoxArguments, c.expected == Expected::copiedThrough ? file : "");
      ASSERT_EQ(document.status, 0) << document.err;
      expected = document.out;
    }
    const std::string bytes = received(queue, out);
    EXPECT_TRUE(bytes == expected) << "the queue's bytes are not the document: " << bytes.size() << " bytes, not "
                                   << expected.size();
  }
}

// The document of a.txt as tavox.exe writes it.
class WinePrintFailures : public WinePrint {
 protected:
  void SetUp() override {
    WinePrint::SetUp();
    if (IsSkipped()) return;
    dir.write("a.txt", "text\n", kPinnedTime);
    const WineRun run = wine(tavoxExe, {windowsDir + "\\a.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    document = run.out;
  }
  // What the queue received once a good job sent after the failed ones has
  // ended: nothing of theirs, when the good job is the only one there.
  void expectOnlyTheGoodJob(const std::string& queue, const std::string& out) {
    const WineRun good = wine(printExe, {"-P", queue, "-d", windowsDir, "a.txt"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(received(queue, out, 1) == document);
  }
  std::string document;
};

TEST_F(WinePrintFailures, SaidAndNothingSent) {
  const std::string queue = queueName("q");
  const std::string out = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(out.empty());
  struct Case {
    const char* what;
    V arguments;
    int status;
    std::string message;  // a line of standard error
  };
  const std::vector<Case> cases = {
      {"an unknown printer", {"-P", "no_such_printer", "a.txt"}, 1, "OpenPrinter for 'no_such_printer' failed: 1801"},
      {"options that are none: nothing to print", {"-P", queue, "-o", "x", "a.txt"}, 1,
       "tavox-print: nothing was printed"},
      {"a missing file passed through", {"-P", queue, "-f", "PostScript File", "missing.ps"}, 1,
       "tavox-print: nothing was printed"},
      {"a wrong option", {"-P", queue, "-x", "a.txt"}, 2,
       "usage: tavox-print [-P printer] [-f format] [-o \"option text\"] [-d job-directory]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V arguments = {"-d", windowsDir};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const WineRun print = wine(printExe, arguments);
    EXPECT_EQ(print.status, c.status);
    EXPECT_NE(print.err.find(c.message + "\n"), std::string::npos) << print.err;
  }
  expectOnlyTheGoodJob(queue, out);
}

TEST_F(WinePrintFailures, AQueueThatRefusesJobsFailsTheJob) {
  const std::string queue = queueName("q");
  const std::string out = cupsServer().addCopyQueue(queue);
  ASSERT_TRUE(cupsServer().reject(queue));
  const WineRun print = wine(printExe, {"-P", queue, "-d", windowsDir, "a.txt"});
  EXPECT_EQ(print.status, 1);
  EXPECT_NE(print.err.find("tavox-print: the printer '" + queue + "' did not take the job (EndDocPrinter failed: "),
            std::string::npos)
      << print.err;
  ASSERT_TRUE(cupsServer().accept(queue));
  expectOnlyTheGoodJob(queue, out);
}

TEST_F(WinePrint, ListsThePrintersAndPrintsOnTheDefault) {
  const std::string queue = queueName("q");
  const std::string out = cupsServer().addCopyQueue(queue);
  ASSERT_TRUE(cupsServer().makeDefault(queue));
  const WineRun list = wine(printExe, {"-l"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("* " + queue + "\t"), std::string::npos) << list.out;
  dir.write("a.txt", "text\n", kPinnedTime);
  const WineRun print = wine(printExe, {"-d", windowsDir + "\\", "a.txt"});  // a last separator is no matter
  EXPECT_EQ(print.status, 0) << print.err;
  const WineRun document = wine(tavoxExe, {windowsDir + "\\a.txt"});
  EXPECT_TRUE(received(queue, out) == document.out);
}

// The spooler's own test program on a copy queue: of its jobs, the one kept
// arrives, the ones given up do not.
TEST_F(WinePrint, JobsGivenUpOnTheSpoolerLeaveNothing) {
  const std::string tests = program("TAVOX_WINSPOOL_TESTS");
  if (tests.empty()) GTEST_SKIP() << "TAVOX_WINSPOOL_TESTS names no program";
  const std::string queue = queueName("q");
  const std::string out = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(out.empty());
  V argv = {"wine", tests, "--gtest_filter=*GivenUp*"};
  Child child(argv, {"CUPS_SERVER=" + cupsServer().server(), "TAVOX_TEST_PRINTER=" + queue});
  const int status = child.wait(120000);
  EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.out() << child.err();
  EXPECT_EQ(received(queue, out, 1), "kept\n");
  const std::vector<ReceivedJob> jobs = cupsServer().jobs(queue);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "kept");
}

// Ctrl+C while the job runs (SIGINT, which Wine hands the program as
// CTRL_C_EVENT; the formatter waits for standard input, a FIFO): the job is
// cancelled on the spooler and nothing of it arrives.
TEST_F(WinePrintFailures, AnInterruptedJobIsCancelled) {
  const std::string queue = queueName("q");
  const std::string out = cupsServer().addCopyQueue(queue);
  ASSERT_FALSE(out.empty());
  const std::string fifo = dir.path() + "/input";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pattern that matches nothing: the formatter reads standard input.
  Child child({"bash", "-c", "exec wine \"$0\" -P \"$1\" '*.none' < \"$2\"", printExe, queue, fifo},
              {"CUPS_SERVER=" + cupsServer().server()});
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "some text\n", 10), 10);
  // The job is open once its log line is out.
  for (int waited = 0; child.out().empty() && waited < 60000; waited += 50) ::usleep(50 * 1000);
  ASSERT_EQ(child.out(), "tavox -c120 *.none\n");
  child.signal(SIGINT);
  ::sleep(2);  // Wine's console thread sets the flag; the text written after it is not printed
  ASSERT_EQ(::write(writer, "more text\n", 10), 10);
  ::close(writer);
  const int status = child.wait(60000);
  EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(child.err(), "tavox-print: the job was cancelled\n");
  expectOnlyTheGoodJob(queue, out);
}

}  // namespace
}  // namespace tavox::test
