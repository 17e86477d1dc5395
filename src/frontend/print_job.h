// The print job: the formatter's document (or PostScript files passed
// through) sent to a spooler, and what became of it.
//
// A job owns everything it uses; what it talks to comes in as parameters
// (the spooler, the printer, the message log, the user interface), so any
// number of jobs can run, each on a thread of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "frontend/failure_words.h"
#include "frontend/job_arguments.h"
#include "frontend/job_options.h"
#include "frontend/job_ui.h"
#include "frontend/printer_destination.h"
#include "frontend/spooler.h"

namespace tavox {

class MessageLog;

// Which form of the document a job sends.
enum class SendChoice {
  automatic,   // PostScript to a raw queue, PDF to every other
  postscript,  // the PostScript document unfiltered, whatever the queue
  pdf,         // the rendered PDF, whatever the queue
};

struct PrintJobRequest {
  std::string layoutOption = kDefaultLayoutOption;
  std::string optionText;   // at most 127 characters are used
  std::string directory;    // the job directory
  // The dialog's file field: blank-separated names and patterns, also the
  // job's title and the log's text.
  std::string fileText;
  // When not empty, the files instead of the field's tokens: each one name
  // or one pattern (tavox-print's arguments).
  std::vector<std::string> files;
  int standardInputFd = 0;  // what the formatter reads when no file is named
  SendChoice send = SendChoice::automatic;
  // What the printer applies: copies, sides, pages, paper... A PDF the job
  // renders is made on the paper named here, else on the queue's default.
  JobOptions options;
};

// What a job came to.
enum class JobStatus {
  printed,         // the spooler took the whole document and the job completed with it
  queued,          // the spooler took the whole document; the job had not printed yet
  notOpened,       // the printer or the document could not be opened
  nothingPrinted,  // no file gave a page: the empty job was cancelled
  failed,          // the document did not arrive, or the printer refused it
  cancelled,       // cancelled on the user's request
};

struct PrintJobResult {
  JobStatus status = JobStatus::printed;
  bool fileFailed = false;     // a named file could not be printed (the rest may have been)
  std::string message;         // what the user is told: the failure, or where a queued job is
  bool pictureFailed = false;  // every file printed, but without the -b picture, which did not load
  int pages = 0;               // the document's pages (the PDF's, or its %%Page comments); 0: not known
  int jobId = 0;               // the spooler's number of the job; 0: none given
  bool ok() const { return status == JobStatus::printed && !fileFailed && !pictureFailed; }
};

// Everything the job talks to besides the spooler.
struct PrintJobContext {
  const PrinterDestination& printer;  // the queue opened, and the URI shown as its port
  MessageLog& log;             // the job's line, the formatter's messages, the pass-through's
  JobUi& ui;                   // the wait cursor and the message boxes
  const std::atomic<bool>* cancel = nullptr;  // set by the user to cancel the job
  // How a printer or job that could not be opened is put into words.
  FailureVoice voice = FailureVoice::spoolerCalls;
};

// The pieces of a job's argument vector, exactly as runPrintJob makes them
// (for a preview of the same job): the checked options of the option text
// (its message boxes through `boxes`), and the files.
std::vector<std::string> jobOptions(const PrintJobRequest& request, MessageBoxes& boxes);
std::vector<std::string> jobFiles(const PrintJobRequest& request);

// Runs one job. A printer or document that cannot be opened is shown in
// message boxes, in the context's voice (the spoolerCalls voice: the failure
// text and the spooler's text for its code); a printer that refuses the
// document in one (the spooler's words); every other failure comes back in
// the result's message.
PrintJobResult runPrintJob(Spooler& spooler, const PrintJobRequest& request, const PrintJobContext& context);

// The last line of a job in the dialog's log, which says what happened:
// "a.txt: printed on q: 3 pages, job 42", "a.txt: sent to q, not printed
// yet: job 7 on q is still pending", "a.txt: not printed: ..." (failed,
// cancelled, nothing to print, not opened: why). `queue` is the printer
// the job went to (empty: the default one). The file text is cut as the
// log cuts its messages; the server's words are not.
std::string jobEndLine(std::string_view fileText, const std::string& queue, const PrintJobResult& result);

// The Print command: the empty-field message box, or runPrintJob with the
// failure of its result shown in a message box.
PrintJobResult printCommand(Spooler& spooler, const PrintJobRequest& request, const PrintJobContext& context);

}  // namespace tavox
