// tavox-print: the job of the dialog's Print button without the dialog.
//
//   tavox-print [-P printer] [-f format] [-o "option text"] [-d job-directory]
//               [--send=auto|postscript|pdf] [--timeout=SECONDS] [--no-wait] file...
//
// The printer is the CUPS default destination unless -P names a queue; the
// format is one of the eight choices of the dialog, by index 0..7, radio id,
// option ("-c80") or caption ("120x100", "PostScript File"), default
// 120x100. Each file argument is one file name or one wildcard pattern; a
// relative one is taken in the job directory (default: the current one).
// A raw queue gets the PostScript document as it is, any other queue the
// rendered PDF; --send forces either. Every exchange with the server, and
// the wait for the job to print, is bounded by --timeout (30 s); --no-wait
// ends once the server has the document, as lp does.
//
// The log's lines go to standard output, message-box texts and failures to
// standard error. Exit status: 0 when every file was printed (with
// --no-wait: queued), 1 when a file could not be, nothing was printed, or
// the job failed; 2 for a bad invocation; 3 when the job was still queued
// (pending, held, processing) at the end of the wait: not printed yet, not
// failed either. SIGINT, SIGTERM and SIGHUP cancel the job on the server,
// then end the program by the same signal.
#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/descriptor_write.h"
#include "cli/cli.h"
#include "frontend/job_ui.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/printer_destination.h"
#include "frontend/spool/cups_spooler.h"
#include "frontend/texts.h"

namespace {

constexpr const char* kUsage =
    "usage: tavox-print [-P printer] [-f format] [-o \"option text\"] [-d job-directory]\n"
    "                   [--send=auto|postscript|pdf] [--timeout=SECONDS] [--no-wait] file...\n";

void writeAll(int fd, const std::string& text) { tavox::writeAll(fd, text.data(), text.size()); }

// The log on standard output: each line as it arrives.
class StandardOutputLog : public tavox::LogView {
 public:
  bool addLine(std::string_view text) override {
    writeAll(1, std::string(text) + "\n");
    lines_ = true;
    return true;
  }
  void deleteOldest() override {}  // what is printed stays printed
  bool empty() const override { return !lines_; }

 private:
  bool lines_ = false;
};

int badInvocation(const std::string& why) {
  if (!why.empty()) writeAll(2, "tavox-print: " + why + "\n");
  writeAll(2, kUsage);
  return 2;
}

// The exit status of a job that the server holds but had not printed when
// the wait ended.
constexpr int kQueuedStatus = 3;

// A signal asks for the job to be cancelled; the program then ends by it.
std::atomic<bool> cancelRequested{false};
volatile sig_atomic_t cancelSignal = 0;

void onSignal(int signal) {
  cancelSignal = signal;
  cancelRequested.store(true);
}

void catchSignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked wait returns and looks at the flag
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool parseSend(const char* text, tavox::SendChoice& send) {
  const std::string value = text;
  if (value == "auto") send = tavox::SendChoice::automatic;
  else if (value == "postscript") send = tavox::SendChoice::postscript;
  else if (value == "pdf") send = tavox::SendChoice::pdf;
  else return false;
  return true;
}

bool parseSeconds(const char* text, std::chrono::milliseconds& bound) {
  char* end = nullptr;
  errno = 0;
  double seconds = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400)
    return false;
  bound = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = tavox::cli::answerHelpOrVersion(
          argc, argv, {"tavox-print", tavox::texts::productVersion, tavox::cli::tavoxPrintHelp},
          {"-P", "-f", "-o", "-d", "--send", "--timeout"}))
    return *status;
  ::signal(SIGPIPE, SIG_IGN);
  std::string printer;
  bool printerGiven = false;
  const tavox::LayoutChoice* layout = tavox::findLayoutChoice(tavox::kDefaultLayoutOption);
  std::string optionText;
  std::string directory;
  bool directoryGiven = false;
  tavox::SendChoice send = tavox::SendChoice::automatic;
  tavox::CupsSpoolerOptions spoolerOptions;

  enum { kSend = 256, kTimeout, kNoWait };
  static const option longOptions[] = {
      {"send", required_argument, nullptr, kSend},
      {"timeout", required_argument, nullptr, kTimeout},
      {"no-wait", no_argument, nullptr, kNoWait},
      {nullptr, 0, nullptr, 0},
  };
  int c;
  opterr = 0;
  while ((c = ::getopt_long(argc, argv, "+P:f:o:d:", longOptions, nullptr)) != -1) {
    switch (c) {
      case 'P':
        printer = optarg;
        printerGiven = true;
        break;
      case 'f':
        layout = tavox::findLayoutChoice(optarg);
        if (layout == nullptr) return badInvocation(std::string("unknown format: ") + optarg);
        break;
      case 'o':
        optionText = optarg;
        break;
      case 'd':
        directory = optarg;
        directoryGiven = true;
        break;
      case kSend:
        if (!parseSend(optarg, send)) return badInvocation(std::string("unknown --send choice: ") + optarg);
        break;
      case kTimeout:
        if (!parseSeconds(optarg, spoolerOptions.bound))
          return badInvocation(std::string("--timeout wants a number of seconds: ") + optarg);
        break;
      case kNoWait:
        spoolerOptions.followJob = false;
        break;
      default:
        return badInvocation("");
    }
  }
  if (optind >= argc) return badInvocation("no file named");

  tavox::PrintJobRequest request;
  for (int i = optind; i < argc; ++i) {
    if (i > optind) request.fileText += ' ';
    request.fileText += argv[i];
    request.files.emplace_back(argv[i]);
  }
  if (!directoryGiven) {
    std::error_code error;
    directory = std::filesystem::current_path(error).string();
  }
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  request.layoutOption = layout->option;
  request.optionText = optionText;
  request.directory = directory;
  request.standardInputFd = 0;
  request.send = send;

  catchSignals();
  // The job's boxes, and the log's before it is bound, on standard error.
  tavox::WindowlessJobUi ui;
  StandardOutputLog view;
  tavox::MessageLog log(ui);
  log.bind(&view);

  // The printer as one picked in the chooser: its make and model and its
  // device URI when the server knows it.
  tavox::PrinterDestination info;
  bool silent = false;
  if (printerGiven) {
    info = tavox::PrinterDestination{printer, std::string(), std::string()};
    for (const tavox::CupsDestination& d : tavox::cupsDestinations(spoolerOptions.bound, &silent, &cancelRequested))
      if (d.name == printer) info = d.printer();
  } else {
    info = tavox::cupsDefaultDestination(spoolerOptions.bound, &silent, &cancelRequested);
  }
  if (cancelRequested) silent = false;  // the job below ends at once, cancelled
  if (silent) {
    // Once is enough to wait for a server that does not answer.
    writeAll(2, "tavox-print: the print server at " + tavox::cupsServerLabel() + " is not answering\n");
    return 1;
  }

  tavox::CupsSpooler spooler(spoolerOptions);
  tavox::PrintJobResult result =
      tavox::runPrintJob(spooler, request, tavox::PrintJobContext{info, log, ui, &cancelRequested});

  int status = 0;
  switch (result.status) {
    case tavox::JobStatus::printed:
    case tavox::JobStatus::queued:
      // Queued: where the job is ("queued as job N on Q" when not followed).
      if (!result.message.empty()) writeAll(2, "tavox-print: " + result.message + "\n");
      if (result.status == tavox::JobStatus::queued && spoolerOptions.followJob) status = kQueuedStatus;
      if (result.fileFailed) {
        writeAll(2, "tavox-print: not every file was printed\n");
        status = 1;
      } else if (result.pictureFailed) {
        writeAll(2, "tavox-print: printed without the -b picture, which did not load\n");
        status = 1;
      }
      break;
    case tavox::JobStatus::notOpened:  // its two message boxes are on standard error
      status = 1;
      break;
    case tavox::JobStatus::nothingPrinted:
    case tavox::JobStatus::failed:
    case tavox::JobStatus::cancelled:
      writeAll(2, "tavox-print: " + result.message + "\n");
      status = 1;
      break;
  }
  if (cancelSignal != 0) {
    // Ended by the signal, as the caller asked, once the job is cancelled.
    ::signal(cancelSignal, SIG_DFL);
    ::raise(cancelSignal);
  }
  return status;
}
