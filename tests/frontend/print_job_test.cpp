// The print job over a recording spooler: the order of the
// spooler calls, the vector the formatter gets (seen through its document
// and the log), the pass-through, the failure paths and their texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/printer_destination.h"
#include "frontend_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using V = std::vector<std::string>;

// What one run leaves behind. The spooler is also an input: tests set its failures and hooks
// before calling run, and a fresh Job keeps the recorded calls of two runs apart.
struct Job {
  PrintJobResult result;
  test::RecordingSpooler spooler;
  V log;
  V boxes;
};

// The job's boxes recorded, its cursor calls among the spooler's.
class CallUi : public test::BoxRecorder {
 public:
  explicit CallUi(V& calls) : calls_(calls) {}
  void showWaitCursor() override { calls_.push_back("wait cursor"); }
  void restoreCursor() override { calls_.push_back("cursor back"); }

 private:
  // A reference to the spooler's own list, which puts cursor and spooler calls into one sequence.
  // The list has to outlive this object.
  V& calls_;
};

// The job with a printer and a log of its own: nothing process-wide.
void run(Job& job, const PrintJobRequest& request, const PrinterDestination& printer) {
  CallUi ui(job.spooler.calls);
  StringLogView view;
  MessageLog log(ui);
  // Bound before the job starts; otherwise log lines would turn up as message boxes and spoil
  // job.boxes.
  log.bind(&view);
  job.result = runPrintJob(job.spooler, request, PrintJobContext{printer, log, ui});
  // The view and the recorder are locals, so their contents are copied into the job before they
  // go.
  job.log.assign(view.lines.begin(), view.lines.end());
  job.boxes = ui.texts();
}

// Gives each test a fresh directory with two text files, a request pointing to it and a printer.
// Tests change the request or the printer and then call run.
class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file times are pinned because the date of a file is printed, and outputs are compared
    // byte for byte. Parentheses and the backslash have a special meaning in PostScript strings,
    // so they exercise the escaping.
    dir.write("a.txt", "first\tfile\n(parens) and \\\n", test::kPinnedTime);
    dir.write("b.txt", "second\n", test::kPinnedTime);
    request.directory = dir.path();
  }
  // The qualified name is needed: this member hides the free function of the same name.
  void run(Job& job) { tavox::run(job, request, printer); }
  // Runs the formatter directly, without a print job, to give the document that a job with the
  // same arguments should have sent.
  std::string formatter(V args) {
    return test::runFormatter(args).document;
  }
  test::TempDir dir;
  PrintJobRequest request;
  // The first field is the name used to open the printer; the last is the one quoted when a
  // document cannot be started.
  PrinterDestination printer{"Laser 1", "winspool", "LPT1:"};
};

TEST_F(PrintJob, DefaultFormatRunsTheFormatterIntoTheJob) {
  request.fileText = "a.txt b.txt";
  Job job;
  run(job);
  EXPECT_EQ(job.result.status, JobStatus::printed);
  // The queue's kind is asked before it is opened, the file text serves as the document's title,
  // and the cursor is put back before the job is finished.
  EXPECT_EQ(job.spooler.calls,
            (V{"kind Laser 1", "open Laser 1 | a.txt b.txt", "wait cursor", "cursor back", "finish"}));
  EXPECT_TRUE(job.boxes.empty());
  EXPECT_EQ(job.log, (V{"tavox -c120 a.txt b.txt", "a.txt\t\t1 page", "b.txt\t\t1 page", "Total 2 page."}));
  const std::string d = dir.path();
  // The log above shows the names as typed, while the formatter gets them joined to the job's
  // directory.
  EXPECT_EQ(job.spooler.bytes, formatter({"tavox", "-c120", d + "/a.txt", d + "/b.txt"}));
  EXPECT_GE(job.spooler.writes, 1);
}

TEST_F(PrintJob, VectorAndLogLine) {
  // The vector cannot be seen directly, so each case is checked by its effect: the job's bytes
  // must equal those of a direct formatter run with the expected vector.
  struct Case {
    std::string layout, options, files;
    std::string logLine;
    V vector;  // after "tavox"; names relative to the job directory
    V boxes;
  };
  const std::string d = dir.path();
  // The log keeps the file text as typed, with its trailing blanks or its pattern, while the
  // vector holds split names and expanded matches. In the last case the layout option typed in the
  // option field, -y1, is replaced by -h1 and a box says so.
  const std::vector<Case> cases = {
      {"-c120", "", "a.txt", "tavox -c120 a.txt", {"-c120", d + "/a.txt"}, {}},
      {"-c80", "-nl -m", "a.txt b.txt", "tavox -c80 -nl -m a.txt b.txt", {"-c80", "-nl", "-m", d + "/a.txt", d + "/b.txt"}, {}},
      {"-y2", "  -nl  ", " a.txt  ", "tavox -y2 -nl  a.txt  ", {"-y2", "-nl", d + "/a.txt"}, {}},
      {"-c2", "-y1 -k", "*.txt", "tavox -c2 -h1 -k *.txt", {"-c2", "-h1", "-k", d + "/a.txt", d + "/b.txt"},
       {texts::formatNotAnOption}},
  };
  for (const Case& c : cases) {
    // The request is shared by all cases, so the three fields are set anew on each turn.
    request.layoutOption = c.layout;
    request.optionText = c.options;
    request.fileText = c.files;
    Job job;
    run(job);
    ASSERT_FALSE(job.log.empty());
    EXPECT_EQ(job.log[0], c.logLine);
    EXPECT_EQ(job.boxes, c.boxes);
    V args = {"tavox"};
    args.insert(args.end(), c.vector.begin(), c.vector.end());
    EXPECT_EQ(job.spooler.bytes, formatter(args)) << c.logLine;
  }
}

TEST_F(PrintJob, LongLogLineIsCut) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "missing" + std::to_string(i) + ".txt ";
  request.fileText = text;
  Job job;
  run(job);
  ASSERT_FALSE(job.log.empty());
  // The cut counts the whole line: "tavox -c120 " takes 12 of the 128 bytes, which leaves 116 for
  // the file names.
  EXPECT_EQ(job.log[0], ("tavox -c120 " + text).substr(0, 128) + "...");
}

TEST_F(PrintJob, ReplacedOptionsEndTheRunWithTheUsageBannerInAnEmptyJob) {
  // Both words are refused, each with its own box: "x" is replaced by -h and "-c80" by -h80. The
  // -h makes the formatter print its usage into the log instead of formatting a.txt.
  request.optionText = "x -c80";
  request.fileText = "a.txt";
  Job job;
  run(job);
  EXPECT_EQ(job.result.status, JobStatus::nothingPrinted);
  EXPECT_EQ(job.result.message, "nothing was printed");
  EXPECT_EQ(job.boxes, (V{texts::wrongOption, texts::formatNotAnOption}));
  ASSERT_GE(job.log.size(), 2u);
  EXPECT_EQ(job.log[0], "tavox -c120 -h -h80 a.txt");
  EXPECT_EQ(job.log[1], "tavox for Windows95/NT Version 4.06, Jun-07-2001");
  EXPECT_EQ(job.spooler.bytes, "");
  // The job was opened all the same, so it still has to be finished although no byte was written.
  EXPECT_EQ(job.spooler.calls.back(), "finish");
}

TEST_F(PrintJob, PatternMatchingNothingReadsStandardInput) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd reader(fds[0]);
  {
    // Closed at the end of this block, so that the reader meets the end of the input; with the
    // write end open the formatter would go on waiting. The 20 bytes fit in the pipe's buffer, so
    // writing before anyone reads does not block.
    UniqueFd writer(fds[1]);
    ASSERT_EQ(::write(writer.get(), "from standard input\n", 20), 20);
  }
  request.fileText = "*.none";
  // The descriptor is lent to the job, and reader still owns and closes it.
  request.standardInputFd = reader.get();
  Job job;
  run(job);
  reader.reset();
  // The pattern stays in the log, but no file name reaches the formatter, which then reads its
  // standard input.
  EXPECT_EQ(job.log[0], "tavox -c120 *.none");
  std::string expected = test::runFormatter({"tavox", "-c120"}, "from standard input\n").document;
  EXPECT_FALSE(expected.empty());
  // The date of standard input is the time of the run: compare without it.
  auto withoutDates = [](std::string text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      // A last line without a line feed ends at the end of the text; at then passes the size and
      // the loop stops.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      // Drops a line only if it has both a colon and ") show", as a printed time does: "(12:30)
      // show" goes, "(abc) show" stays. Other shown text with a colon would go too, so the test
      // text has none.
      if (line.find(":") == std::string::npos || line.find(") show") == std::string::npos) out += line + "\n";
      at = end + 1;
    }
    return out;
  };
  EXPECT_EQ(withoutDates(job.spooler.bytes), withoutDates(expected));
}

TEST_F(PrintJob, PostScriptFilePassesFilesThrough) {
  dir.write("p.ps", "%!PS\r\nshowpage\r\n");
  request.layoutOption = "-ps";
  request.optionText = "nl -c80";  // the option field is not used
  request.fileText = "p.ps a.txt";
  Job job;
  run(job);
  EXPECT_EQ(job.result.status, JobStatus::printed);
  EXPECT_TRUE(job.boxes.empty());
  EXPECT_EQ(job.log, (V{"tavox -ps p.ps a.txt", "p.ps", "a.txt isn't PostScript file."}));
  // Line ends are turned into single line feeds on the way through, and the refused a.txt adds no
  // bytes.
  EXPECT_EQ(job.spooler.bytes, "%!PS\nshowpage\n");
  EXPECT_EQ(job.spooler.calls,
            (V{"kind Laser 1", "open Laser 1 | p.ps a.txt", "wait cursor", "cursor back", "finish"}));
}

TEST_F(PrintJob, PrinterThatCannotBeOpened) {
  printer.name = "unknown";
  request.fileText = "a.txt";
  Job job;
  job.spooler.failOpen = true;
  run(job);
  EXPECT_EQ(job.result.status, JobStatus::notOpened);
  // The recorder fails before it notes an open call, so only the question about the kind is left.
  // No cursor change and no log line may follow.
  EXPECT_EQ(job.spooler.calls, V{"kind unknown"});
  EXPECT_EQ(job.boxes, (V{"OpenPrinter for 'unknown' failed: 1801", "text for 1801"}));
  EXPECT_TRUE(job.log.empty());
}

TEST_F(PrintJob, DocumentThatCannotBeStarted) {
  request.fileText = "a.txt";
  Job job;
  job.spooler.failStart = true;
  // Has to appear with its sign; printed as an unsigned 32-bit number it would read 2147942405.
  job.spooler.startError = -2147024891L;  // a signed code
  run(job);
  EXPECT_EQ(job.result.status, JobStatus::notOpened);
  // The printer was opened but the document did not start, so there is neither a wait cursor nor a
  // finish.
  EXPECT_EQ(job.spooler.calls, (V{"kind Laser 1", "open Laser 1 | a.txt"}));
  EXPECT_EQ(job.boxes, (V{"StartDocPrinter on 'LPT1:' failed: -2147024891", "text for -2147024891"}));
  EXPECT_TRUE(job.log.empty());
}

TEST_F(PrintJob, PrinterThatRefusesTheDocumentSaysWhyInOneBox) {
  request.fileText = "a.txt";
  Job job;
  // A refusal in words takes the place of the usual pair of boxes, the failed call and the text
  // for its code. The same words come back as the result's message.
  job.spooler.refusal = "The printer 'Laser 1' was not sent anything: its driver does not take PostScript.";
  run(job);
  EXPECT_EQ(job.result.status, JobStatus::notOpened);
  EXPECT_EQ(job.result.message, job.spooler.refusal);
  EXPECT_EQ(job.spooler.calls, (V{"kind Laser 1", "open Laser 1 | a.txt"}));
  EXPECT_EQ(job.boxes, V{job.spooler.refusal});
  EXPECT_EQ(job.spooler.bytes, "");
  EXPECT_TRUE(job.log.empty());
}

TEST_F(PrintJob, StringsAreLimitedAsTheDialogReadsThem) {
  // Both strings are longer than the limits: the name is cut to 127 bytes and the uri to 63, and
  // the shortened name is also the one the spooler gets.
  printer.name = std::string(200, 'd');
  printer.uri = std::string(100, 'p');
  request.fileText = "a.txt";
  Job job;
  job.spooler.failStart = true;
  run(job);
  EXPECT_EQ(job.spooler.calls[0], "kind " + std::string(127, 'd'));
  EXPECT_EQ(job.spooler.calls[1], "open " + std::string(127, 'd') + " | a.txt");
  ASSERT_EQ(job.boxes.size(), 2u);
  EXPECT_EQ(job.boxes[0], ("StartDocPrinter on '" + std::string(63, 'p') + "' failed: 1804"));
  Job open;
  open.spooler.failOpen = true;
  run(open);
  // "OpenPrinter for '" takes 17 bytes, so 110 letters of the name fit in the 127 that remain
  // beside a terminating zero. The closing quote and the code are lost.
  EXPECT_EQ(open.boxes[0], ("OpenPrinter for '" + std::string(127, 'd')).substr(0, 127));  // cut to 128 bytes
}

TEST_F(PrintJob, PrintCommandWithAnEmptyField) {
  request.fileText = "";
  Job job;
  test::BoxRecorder boxes;
  {
    StringLogView view;
    MessageLog log(boxes);
    log.bind(&view);
    // printCommand checks the file field before it touches the spooler, hence the empty call list,
    // and shows its error in a box owned by the dialog.
    job.result = printCommand(job.spooler, request, PrintJobContext{printer, log, boxes});
  }
  EXPECT_EQ(job.result.status, JobStatus::notOpened);
  EXPECT_TRUE(job.spooler.calls.empty());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, texts::selectFileName);
  EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::error);
  EXPECT_TRUE(boxes.boxes[0].ownedByDialog);
  EXPECT_EQ(boxes.boxes[0].title, "Tavox Ver4.06");
}

TEST_F(PrintJob, JobsAfterOneAnotherDoNotSeeEachOther) {
  request.fileText = "a.txt";
  request.optionText = "-nl";
  Job first, second;
  run(first);
  request.optionText = "";
  run(second);
  EXPECT_EQ(second.spooler.bytes, formatter({"tavox", "-c120", dir.path() + "/a.txt"}));
  // Shows that -nl really changes the output; without that, the comparison above would not reveal
  // an option left over from the first job.
  EXPECT_NE(first.spooler.bytes, second.spooler.bytes);
}

TEST_F(PrintJob, FormatFollowsTheQueueAndTheSendChoice) {
  dir.write("p.ps", "%!PS\nshowpage\n");
  struct Case {
    bool raw;
    SendChoice send;
    std::string layout;
    DocumentFormat format;
  };
  // An explicit choice wins over the kind of the queue. Left to automatic, a raw queue gets the
  // PostScript as it is and a driverless one gets a PDF, except under -ps, where the file goes out
  // as PostScript.
  const std::vector<Case> cases = {
      {true, SendChoice::automatic, "-c80", DocumentFormat::raw},
      {false, SendChoice::automatic, "-c80", DocumentFormat::pdf},
      {false, SendChoice::postscript, "-c80", DocumentFormat::raw},
      {true, SendChoice::pdf, "-c80", DocumentFormat::pdf},
      {true, SendChoice::automatic, "-ps", DocumentFormat::raw},
      {false, SendChoice::automatic, "-ps", DocumentFormat::postscript},  // someone else's PostScript: CUPS converts it
      {false, SendChoice::postscript, "-ps", DocumentFormat::raw},
  };
  for (const Case& c : cases) {
    request.layoutOption = c.layout;
    request.send = c.send;
    // -ps needs a real PostScript file; a.txt would be refused and nothing would be printed.
    request.fileText = c.layout == "-ps" ? "p.ps" : "a.txt";
    Job job;
    // The recorder's answer when the job asks for the kind of the queue.
    job.spooler.raw = c.raw;
    run(job);
    EXPECT_EQ(job.spooler.format, c.format) << c.raw << " " << int(c.send) << " " << c.layout;
    EXPECT_EQ(job.result.status, JobStatus::printed) << job.result.message;
    // The queue is asked only when the choice depends on it.
    EXPECT_EQ(job.spooler.calls.at(0).rfind("kind ", 0) == 0, c.send == SendChoice::automatic);
    // The job renders the PDF itself, on A4 paper; the rest goes as written.
    EXPECT_EQ(job.spooler.a4Paper, c.format == DocumentFormat::pdf);
    if (c.format == DocumentFormat::pdf)
      EXPECT_EQ(job.spooler.bytes.substr(0, 5), "%PDF-");
    else
      EXPECT_EQ(job.spooler.bytes.substr(0, 4), "%!PS");
  }
}

TEST_F(PrintJob, FileThatFailsIsSaidWhileTheOthersPrint) {
  for (const char* layout : {"-c120", "-ps"}) {
    dir.write("p.ps", "%!PS\nshowpage\n");
    request.layoutOption = layout;
    request.fileText = std::string(layout) == "-ps" ? "p.ps missing.ps" : "a.txt missing.txt";
    Job job;
    run(job);
    EXPECT_EQ(job.result.status, JobStatus::printed) << layout;
    // A file that fails leaves the status at printed, because the other one went out. Callers who
    // need to know that everything was printed must use ok(), which also looks at this flag.
    EXPECT_TRUE(job.result.fileFailed) << layout;
    EXPECT_FALSE(job.result.ok());
    EXPECT_FALSE(job.spooler.bytes.empty());
  }
}

TEST_F(PrintJob, FilesGivenOneByOneKeepTheirBlanks) {
  dir.write("my notes.txt", "notes\n", test::kPinnedTime);
  // When this list is set, the names come from it and not from the file text, which would fall
  // apart at the blank into "my" and "notes.txt". A relative name is joined to the directory and
  // an absolute one is kept.
  request.files = {"my notes.txt", dir.path() + "/a.txt"};
  request.fileText = "my notes.txt a.txt";  // the title and the log's text
  Job job;
  run(job);
  EXPECT_TRUE(job.result.ok()) << job.result.message;
  EXPECT_EQ(job.spooler.bytes, formatter({"tavox", "-c120", dir.path() + "/my notes.txt", dir.path() + "/a.txt"}));
}

TEST_F(PrintJob, SpoolerFailureAfterTheStartComesBackInWords) {
  request.fileText = "a.txt";
  Job job;
  // The outcome is reported only after the document has ended, so the job runs normally up to that
  // point and then takes over the status and words.
  job.spooler.outcomeAfterEnd = {SpoolerOutcome::Kind::failed, "the print server at h:1 is not answering"};
  run(job);
  EXPECT_EQ(job.result.status, JobStatus::failed);
  EXPECT_EQ(job.result.message, "the print server at h:1 is not answering");
  EXPECT_TRUE(job.boxes.empty());  // the job itself shows no box: its caller does
  // The Print command shows it.
  test::BoxRecorder boxes;
  StringLogView view;
  MessageLog log(boxes);
  log.bind(&view);
  Job command;
  command.spooler.outcomeAfterEnd = job.spooler.outcomeAfterEnd;
  command.result = printCommand(command.spooler, request, PrintJobContext{printer, log, boxes});
  EXPECT_EQ(boxes.texts(), V{"the print server at h:1 is not answering"});
}

TEST_F(PrintJob, CancelEndsTheJobWhereverItIs) {
  // Long enough to need many writes, so that stopping after the first one shows clearly in the
  // size of the output.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
  dir.write("big.txt", big, test::kPinnedTime);
  request.fileText = "big.txt";
  std::atomic<bool> cancel{true};
  Job job;
  test::BoxRecorder boxes;
  StringLogView view;
  MessageLog log(boxes);
  log.bind(&view);
  // The flag goes in through the context's last field, which the other tests leave out.
  job.result = runPrintJob(job.spooler, request, PrintJobContext{printer, log, boxes, &cancel});
  EXPECT_EQ(job.result.status, JobStatus::cancelled);
  EXPECT_EQ(job.spooler.bytes, "");
  EXPECT_TRUE(job.spooler.calls.empty());  // cancelled before it began: no printer opened
  // Cancelled while the printer is opened: no failure boxes, a cancelled job.
  cancel = false;
  Job opening;
  opening.spooler.failOpen = true;
  // The flag is raised during an open that also fails. Cancelling takes precedence, so the status
  // is cancelled and no box speaks of the failure.
  opening.spooler.onOpen = [&] { cancel = true; };
  opening.result = runPrintJob(opening.spooler, request, PrintJobContext{printer, log, boxes, &cancel});
  EXPECT_EQ(opening.result.status, JobStatus::cancelled);
  EXPECT_TRUE(boxes.boxes.empty());
  // Cancelled at the first write: the formatter writes nothing more.
  cancel = false;
  Job writing;
  // The hook runs inside the first write, so one write is still recorded. The job has to notice
  // the flag before the second.
  writing.spooler.onWrite = [&] { cancel = true; };
  writing.result = runPrintJob(writing.spooler, request, PrintJobContext{printer, log, boxes, &cancel});
  EXPECT_EQ(writing.result.status, JobStatus::cancelled);
  EXPECT_EQ(writing.spooler.writes, 1);
  EXPECT_LT(writing.spooler.bytes.size(), formatter({"tavox", "-c120", dir.path() + "/big.txt"}).size() / 4);
  // An opened job has to be cancelled on the spooler and not finished, or the part already written
  // might be printed.
  EXPECT_EQ(writing.spooler.calls.back(), "cancel");  // the job given up on the spooler
}

// Each outcome of the spooler comes back as its own status, and the line
// that ends the job in the dialog's log tells them apart.
TEST_F(PrintJob, OutcomesAndTheirEndLines) {
  using Kind = SpoolerOutcome::Kind;
  struct Row {
    SpoolerOutcome outcome;
    JobStatus status;
    std::string line;
  };
  const std::vector<Row> rows = {
      {{Kind::delivered, ""}, JobStatus::printed, "The job a.txt was printed."},
      {{Kind::queued, "job 7 on q is still held, not printed yet: job-hold-until-specified"},
       JobStatus::queued,
       "The job a.txt is queued: job 7 on q is still held, not printed yet: job-hold-until-specified"},
      {{Kind::queued, "queued as job 7 on q"}, JobStatus::queued, "The job a.txt is queued: queued as job 7 on q"},
      {{Kind::failed, "the connection to the print server at h:1 was lost"},
       JobStatus::failed,
       "The job a.txt failed: the connection to the print server at h:1 was lost"},
      {{Kind::cancelled, ""}, JobStatus::cancelled, "The job a.txt was cancelled."},
  };
  request.fileText = "a.txt";
  for (const Row& row : rows) {
    Job job;
    job.spooler.outcomeAfterEnd = row.outcome;
    run(job);
    EXPECT_EQ(job.result.status, row.status) << row.line;
    // A queued job is not ok: only delivery counts as printed, although nothing has gone wrong.
    EXPECT_EQ(job.result.ok(), row.status == JobStatus::printed) << row.line;
    // The line is built from the title and the result alone, and the server's words follow the
    // colon unchanged.
    EXPECT_EQ(jobEndLine(request.fileText, job.result), row.line);
  }
  // A job that printed nothing, or was not opened, has its boxes instead.
  EXPECT_EQ(jobEndLine("a.txt", PrintJobResult{JobStatus::nothingPrinted, false, "nothing was printed"}), "");
  EXPECT_EQ(jobEndLine("a.txt", PrintJobResult{JobStatus::notOpened, false, "OpenPrinter failed"}), "");
  // A long file text is cut as the log cuts it; the server's words are not.
  const std::string names(300, 'n');
  const std::string words = "job 7 on q is still processing, not printed yet: " + std::string(200, 'w');
  EXPECT_EQ(jobEndLine(names, PrintJobResult{JobStatus::queued, false, words}),
            "The job " + cutLogText(names) + " is queued: " + words);
}

TEST(LayoutChoices, TableAndLookup) {
  // These two lists run parallel to the table of layouts: entry i of each describes
  // layoutChoices[i], so a new layout has to be added at the same place in all of them.
  const V options = {"-c80", "-c100", "-c120", "-c2", "-y", "-y1", "-y2", "-ps"};
  const std::vector<int> ids = {1010, 1011, 1012, 1013, 1014, 1015, 1016, 1019};
  for (int i = 0; i < kLayoutChoiceCount; ++i) {
    EXPECT_EQ(layoutChoices[i].option, options[static_cast<std::size_t>(i)]);
    EXPECT_EQ(layoutChoices[i].radioId, ids[static_cast<std::size_t>(i)]);
    // A choice can be looked up by its index, its option or its radio id. Pointers are compared,
    // so the result must be the table's own entry and not a copy.
    EXPECT_EQ(findLayoutChoice(std::to_string(i)), &layoutChoices[i]);
    EXPECT_EQ(findLayoutChoice(options[static_cast<std::size_t>(i)]), &layoutChoices[i]);
    EXPECT_EQ(findLayoutChoice(std::to_string(ids[static_cast<std::size_t>(i)])), &layoutChoices[i]);
  }
  EXPECT_EQ(findLayoutChoice("120x100")->option, std::string("-c120"));
  // Two layouts share this label, and the search stops at the earlier one, radio id 1014, which is
  // -y.
  EXPECT_EQ(findLayoutChoice("80x70x2")->radioId, 1014);  // the first of the two
  EXPECT_EQ(findLayoutChoice("PostScript File")->option, std::string("-ps"));
  // The indexes run from 0 to 7, so 8 is just past the end. It must not match as part of a longer
  // text such as -c80 either.
  EXPECT_EQ(findLayoutChoice("8"), nullptr);
  EXPECT_EQ(findLayoutChoice("90x90"), nullptr);
  EXPECT_EQ(findLayoutChoice(""), nullptr);
}

}  // namespace
}  // namespace tavox
