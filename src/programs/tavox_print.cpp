// tavox-print: the job of the dialog's Print button without the dialog.
//
//   tavox-print [-P printer] [-f format] [-o "option text"] [-d job-directory]
//               [-n copies] [--sides=...] [--pages=...] [--number-up=...]
//               [--paper=...] [--collate=yes|no]
//               [--send=auto|postscript|pdf] [--timeout=SECONDS] [--no-wait] file...
//
// The printer is the CUPS default destination unless -P names a queue; the
// format is one of the eight choices of the dialog, by index 0..7, radio id,
// option ("-c80") or caption ("120x100", "PostScript File"), default
// 120x100. The formatter's options in TAVOX come first, as for tavox: a
// format there is the format unless -f names one, the rest go before the
// option text of -o. Each file argument is one file name or one wildcard
// pattern; a relative one is taken in the job directory (default: the
// current one). The job options (copies, sides, pages, pages per sheet,
// paper, collation) go to CUPS as IPP attributes; unset, the queue's
// defaults apply, and a PDF is made on the queue's default paper. A raw
// queue gets the PostScript document as it is, any other queue the
// rendered PDF; --send forces either. Every exchange with the server, and
// the wait for the job to print, is bounded by --timeout (30 s); --no-wait
// ends once the server has the document, as lp does.
//
// The log's lines go to standard output, failures to standard error, in
// English sentences about the queue, the server and the files. Exit
// status: 0 when every file was printed (with --no-wait: queued), 1 when a
// file could not be, nothing was printed, the queue does not offer an
// option asked for, or the job failed; 2 for a wrong option (of tavox-print
// or the formatter, refused before any job is made); 3 when the job was
// still queued (pending, held, processing) at the end of the wait: not
// printed yet, not failed either. SIGINT, SIGTERM and SIGHUP cancel the
// job on the server, then end the program by the same signal.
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
#include <optional>
#include <string>
#include <vector>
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
    "                   [-n copies] [--sides=one-sided|two-sided-long-edge|two-sided-short-edge]\n"
    "                   [--pages=RANGES] [--number-up=1|2|4|6|9|16] [--paper=NAME] [--collate=yes|no]\n"
    "                   [--send=auto|postscript|pdf] [--timeout=SECONDS] [--no-wait] file...\n";

void writeAll(int fd, const std::string& text) { tavox::writeAll(fd, text.data(), text.size()); }

int badInvocation(const std::string& why) {
  if (!why.empty()) writeAll(2, "tavox-print: " + why + "\n");
  writeAll(2, kUsage);
  return 2;
}

// A formatter option refused: named, without the usage of tavox-print,
// whose own options were right.
int wrongFormatterOption(const std::string& where, const std::string& why) {
  writeAll(2, "tavox-print: " + where + ": " + why + " (tavox --help lists the options)\n");
  return 2;
}

// A sentence of the front end's on the terminal: after the program's name,
// its first letter small unless it begins a name in capitals ("CUPS").
std::string terminalLine(std::string text) {
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return "tavox-print: " + text + "\n";
}

// The job's boxes as lines of the program's on standard error; no cursor.
class TerminalJobUi final : public tavox::JobUi {
 public:
  void show(const tavox::MessageBoxRequest& box) override { writeAll(2, terminalLine(box.text)); }
};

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

// getopt's codes of the long options without a letter.
enum { kSend = 256, kTimeout, kNoWait, kSides, kPages, kNumberUp, kPaper, kCollate };

// One job option into `options`; what is wrong with its value, if anything.
std::optional<std::string> readJobOption(int option, const std::string& value, tavox::JobOptions& options) {
  const std::string given = "\"" + value + "\"";
  switch (option) {
    case 'n':
      if (!(options.copies = tavox::parseCopies(value)))
        return "the number of copies is a whole number from 1 to 9999, not " + given;
      break;
    case kSides:
      if (!(options.sides = tavox::parseSides(value)))
        return "--sides is one-sided, two-sided-long-edge or two-sided-short-edge, not " + given;
      break;
    case kPages:
      if (auto pages = tavox::parsePageRanges(value))
        options.pages = *pages;
      else
        return "--pages wants page numbers and ranges in ascending order, such as 1-4,7,10-, not " + given;
      break;
    case kNumberUp:
      if (!(options.numberUp = tavox::parseNumberUp(value)))
        return "--number-up is 1, 2, 4, 6, 9 or 16 pages on a sheet, not " + given;
      break;
    case kPaper:
      if (!(options.paper = tavox::paperSizeFromName(value)))
        return "--paper is a4, letter, a3, b4, b5 or legal, not " + given;
      break;
    case kCollate:
      if (auto collate = tavox::parseCollate(value))
        options.collate = *collate;
      else
        return "--collate is yes or no, not " + given;
      break;
  }
  return std::nullopt;
}

// TAVOX's words (the formatter's options as tavox takes them) into the
// job's format and the start of its option text. False, with the status to
// end with, when a word is wrong.
bool readHabit(const tavox::LayoutChoice*& layout, std::string& optionText, int& status) {
  const char* text = std::getenv("TAVOX");
  tavox::HabitOptions habit = tavox::readHabitOptions(text != nullptr ? text : "");
  if (habit.problem) {
    status = wrongFormatterOption("TAVOX", *habit.problem);
    return false;
  }
  if (habit.layout != nullptr) layout = habit.layout;
  optionText = std::move(habit.optionText);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = tavox::cli::answerHelpOrVersion(
          argc, argv, {"tavox-print", tavox::texts::productVersion, tavox::cli::tavoxPrintHelp},
          {"-P", "-f", "-o", "-d", "-n", "--send", "--timeout", "--sides", "--pages", "--number-up", "--paper",
           "--collate", "--copies"}))
    return *status;
  ::signal(SIGPIPE, SIG_IGN);
  std::string printer;
  bool printerGiven = false;
  const tavox::LayoutChoice* layout = tavox::findLayoutChoice(tavox::kDefaultLayoutOption);
  std::string habitText;
  int habitStatus = 0;
  if (!readHabit(layout, habitText, habitStatus)) return habitStatus;
  std::string optionText;
  std::string directory;
  bool directoryGiven = false;
  tavox::SendChoice send = tavox::SendChoice::automatic;
  tavox::CupsSpoolerOptions spoolerOptions;
  tavox::JobOptions jobOptions;

  static const option longOptions[] = {
      {"send", required_argument, nullptr, kSend},
      {"timeout", required_argument, nullptr, kTimeout},
      {"no-wait", no_argument, nullptr, kNoWait},
      {"copies", required_argument, nullptr, 'n'},
      {"sides", required_argument, nullptr, kSides},
      {"pages", required_argument, nullptr, kPages},
      {"number-up", required_argument, nullptr, kNumberUp},
      {"paper", required_argument, nullptr, kPaper},
      {"collate", required_argument, nullptr, kCollate},
      {nullptr, 0, nullptr, 0},
  };
  int c;
  opterr = 0;
  while ((c = ::getopt_long(argc, argv, "+:P:f:o:d:n:", longOptions, nullptr)) != -1) {
    const std::string value = optarg != nullptr ? optarg : "";
    switch (c) {
      case 'P':
        printer = value;
        printerGiven = true;
        break;
      case 'f':
        layout = tavox::findLayoutChoice(value);
        if (layout == nullptr) return badInvocation("unknown format: " + value);
        break;
      case 'o':
        optionText = value;
        break;
      case 'd':
        directory = value;
        directoryGiven = true;
        break;
      case 'n':
      case kSides:
      case kPages:
      case kNumberUp:
      case kPaper:
      case kCollate:
        if (auto complaint = readJobOption(c, value, jobOptions)) return badInvocation(*complaint);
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
      case ':':
        return badInvocation(std::string(argv[optind - 1]) + " needs a value");
      default: {
        // A short option by its letter; a long one as given, without its value.
        if (optopt > 0 && optopt < 128)
          return badInvocation("option not understood: -" + std::string(1, static_cast<char>(optopt)));
        const std::string given = argv[optind - 1];
        if (optopt >= 256) return badInvocation(given.substr(0, given.find('=')) + " takes no value");
        return badInvocation("option not understood: " + given.substr(0, given.find('=')));
      }
    }
  }
  if (optind >= argc) return badInvocation("no file named");
  // The formatter's options refused before any job is made; the
  // pass-through does not use them.
  if (layout->option != std::string(tavox::kPassThroughOption)) {
    if (auto problem = tavox::optionTextProblem(habitText)) return wrongFormatterOption("TAVOX", *problem);
    if (auto problem = tavox::optionTextProblem(optionText)) return wrongFormatterOption("-o", *problem);
  }
  if (!habitText.empty()) optionText = habitText + (optionText.empty() ? "" : " " + optionText);
  // The option text of the dialog's field holds 127 characters; the job
  // uses no more.
  if (optionText.size() > 127)
    return wrongFormatterOption(habitText.empty() ? "-o" : "TAVOX and -o",
                                "the option text is longer than 127 characters");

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
  request.options = jobOptions;

  catchSignals();
  // The job's boxes, and the log's before it is bound, on standard error.
  TerminalJobUi ui;
  tavox::DescriptorLogView view(1);  // the log on standard output, each line as it arrives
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
      tavox::runPrintJob(spooler, request,
                         tavox::PrintJobContext{info, log, ui, &cancelRequested, tavox::FailureVoice::sentences});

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
    case tavox::JobStatus::notOpened:  // its message box is on standard error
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
