// tavox-print.exe: the print job of the dialog's Print button on the
// Windows spooler, from cmd or PowerShell.
//
//   tavox-print [-P printer] [-f format] [-o "option text"] [-d job-directory]
//               [--send=auto|postscript] [--timeout=SECONDS] [--no-wait] file...
//   tavox-print -l
//
// The command line of the Linux tavox-print; the printer is the user's
// default printer unless -P names one, and -l lists the printers. The
// document is spooled with datatype "RAW", past the driver, to a printer
// whose driver takes PostScript; any other printer is refused before a
// byte is sent. The job is printed once the spooler has taken it whole
// (EndDocPrinter); the spooler is not followed further, so --timeout and
// --no-wait change nothing here. Failures to open the printer or the
// document are said as the Windows front end says them ("OpenPrinter for
// 'NAME' failed: 1801", then the system's words).
//
// The log's lines go to standard output, failures to standard error.
// Exit status: 0 when every file was printed, 1 when a file could not be,
// nothing was printed, or the printer refused or lost the job, 2 for a bad
// invocation. Ctrl+C and Ctrl+Break cancel the job on the spooler.
#include <windows.h>

#include <getopt.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/system.h"
#include "cli/cli.h"
#include "frontend/job_ui.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/texts.h"
#include "frontend/utf16.h"
#include "frontend/winspool/winspool_spooler.h"

namespace {

constexpr const char* kUsage =
    "usage: tavox-print [-P printer] [-f format] [-o \"option text\"] [-d job-directory]\n"
    "                   [--send=auto|postscript] [--timeout=SECONDS] [--no-wait] file...\n"
    "       tavox-print -l\n";

constexpr std::string_view kHelp =
    "Usage: tavox-print [OPTION]... FILE...\n"
    "       tavox-print -l\n"
    "Print text files on a Windows printer as the Print button of the tavox\n"
    "dialog does: the files are formatted by tavox into one PostScript job. The\n"
    "log goes to standard output, errors to standard error.\n"
    "\n"
    "  -P PRINTER      the printer (default: the default printer)\n"
    "  -l              list the printers: name, driver, port; * marks the default\n"
    "  -f FORMAT       one of the dialog's eight formats, by index 0 to 7,\n"
    "                  option (-c80) or caption (80x70, PostScript File);\n"
    "                  default 120x100\n"
    "  -o OPTIONS      more formatter options, as typed into the dialog\n"
    "  -d DIRECTORY    the job directory, where the file names are taken\n"
    "                  (default: the current directory)\n"
    "  --send=FORM     auto (default) or postscript: both send the PostScript\n"
    "                  document as it is (no PDF is made on Windows)\n"
    "  --timeout=SECS, --no-wait\n"
    "                  taken as on Linux; the Windows spooler is not waited on\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Each FILE is one file name or one wildcard pattern (* and ?), taken in the\n"
    "job directory unless absolute (C:\\dir\\a.txt, \\\\server\\share\\a.txt).\n"
    "The printer's driver must take PostScript (a PostScript printer); any\n"
    "other printer is refused before anything is sent. Ctrl+C cancels the job.\n"
    "Formatter options in the environment variable TAVOX come first, as for\n"
    "tavox: a format among them is the job's unless -f names one.\n"
    "\n"
    "Exit status: 0 when every file was printed (the spooler took the whole\n"
    "document); 1 when a file could not be, nothing was printed, or the\n"
    "printer refused or lost the job; 2 for wrong options.\n";

void writeText(int fd, const std::string& text) { tavox::system::writeAll(fd, text.data(), text.size()); }

int badInvocation(const std::string& why) {
  if (!why.empty()) writeText(2, "tavox-print: " + why + "\n");
  writeText(2, kUsage);
  return 2;
}

// Ctrl+C, Ctrl+Break and the console's close ask for the job to be
// cancelled; the job then cancels it on the spooler and the program ends.
std::atomic<bool> cancelRequested{false};

BOOL WINAPI onConsoleControl(DWORD) {
  cancelRequested.store(true);
  return TRUE;
}

bool parseSend(const std::string& value, tavox::SendChoice& send) {
  if (value == "auto") send = tavox::SendChoice::automatic;
  else if (value == "postscript") send = tavox::SendChoice::postscript;
  else return false;
  return true;
}

bool validSeconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && std::isfinite(seconds) && seconds > 0 && seconds <= 86400;
}

int listPrinters() {
  const std::vector<tavox::WindowsPrinter> printers = tavox::windowsPrinters();
  if (printers.empty()) {
    writeText(2, "tavox-print: no printer is installed\n");
    return 1;
  }
  for (const tavox::WindowsPrinter& printer : printers)
    writeText(1, std::string(printer.isDefault ? "* " : "  ") + printer.name + "\t" + printer.driver + "\t" +
                     printer.port + "\n");
  return 0;
}

std::string currentDirectory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring directory(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, directory.data());
  directory.resize(length < size ? length : 0);
  return tavox::utf8(directory);
}

}  // namespace

int main(int argc, char** argv) {
  tavox::system::useBinaryStandardStreams();
  const tavox::system::ProgramArguments utf8Arguments(argc, argv);
  argc = utf8Arguments.count();
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(utf8Arguments.vector()[i]));
  arguments.push_back(nullptr);
  if (auto status = tavox::cli::answerHelpOrVersion(argc, utf8Arguments.vector(),
                                                    {"tavox-print", tavox::texts::productVersion, kHelp},
                                                    {"-P", "-f", "-o", "-d", "--send", "--timeout"}))
    return *status;
  std::string printer;
  bool printerGiven = false;
  bool list = false;
  const tavox::LayoutChoice* layout = tavox::findLayoutChoice(tavox::kDefaultLayoutOption);
  // TAVOX first, as for tavox: its format unless -f names one, its options
  // before -o's.
  const char* habitText = std::getenv("TAVOX");
  tavox::HabitOptions habit = tavox::readHabitOptions(habitText != nullptr ? habitText : "");
  if (habit.problem) return badInvocation("TAVOX: " + *habit.problem);
  if (habit.layout != nullptr) layout = habit.layout;
  std::string optionText;
  std::string directory;
  bool directoryGiven = false;
  tavox::SendChoice send = tavox::SendChoice::automatic;

  enum { kSend = 256, kTimeout, kNoWait };
  static const option longOptions[] = {
      {"send", required_argument, nullptr, kSend},
      {"timeout", required_argument, nullptr, kTimeout},
      {"no-wait", no_argument, nullptr, kNoWait},
      {nullptr, 0, nullptr, 0},
  };
  int c;
  opterr = 0;
  while ((c = ::getopt_long(argc, arguments.data(), "+P:f:o:d:l", longOptions, nullptr)) != -1) {
    switch (c) {
      case 'P':
        printer = optarg;
        printerGiven = true;
        break;
      case 'l':
        list = true;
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
        if (std::string(optarg) == "pdf")
          return badInvocation("--send=pdf: no PDF is made on Windows (it needs Ghostscript)");
        if (!parseSend(optarg, send)) return badInvocation(std::string("unknown --send choice: ") + optarg);
        break;
      case kTimeout:
        if (!validSeconds(optarg)) return badInvocation(std::string("--timeout wants a number of seconds: ") + optarg);
        break;
      case kNoWait:
        break;
      default:
        return badInvocation("");
    }
  }
  if (list) return optind < argc ? badInvocation("-l takes no file") : listPrinters();
  if (optind >= argc) return badInvocation("no file named");

  tavox::PrintJobRequest request;
  for (int i = optind; i < argc; ++i) {
    if (i > optind) request.fileText += ' ';
    request.fileText += arguments[i];
    request.files.emplace_back(arguments[i]);
  }
  if (!directoryGiven) directory = currentDirectory();
  // Without its last separators, which the join puts back: "C:\doc\" is
  // "C:\doc", "C:\" is "C:" and "\" is "" (the names then are "C:\a.txt"
  // and "\a.txt").
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
  request.layoutOption = layout->option;
  request.optionText = habit.optionText.empty() ? optionText
                       : optionText.empty()       ? habit.optionText
                                                  : habit.optionText + " " + optionText;
  request.directory = directory;
  request.standardInputFd = 0;
  request.send = send;

  ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
  // The job's boxes, and the log's before it is bound, on standard error.
  tavox::WindowlessJobUi ui;
  tavox::DescriptorLogView view(1);  // the log on standard output, each line as it arrives
  tavox::MessageLog log(ui);
  log.bind(&view);

  // The printer as one picked in the chooser: its driver and its port when
  // the spooler lists it.
  if (!printerGiven) {
    printer = tavox::windowsDefaultPrinter();
    if (printer.empty()) {
      writeText(2, "tavox-print: there is no default printer: name one with -P (tavox-print -l lists them)\n");
      return 1;
    }
  }
  tavox::PrinterDestination destination{printer, std::string(), std::string()};
  for (const tavox::WindowsPrinter& known : tavox::windowsPrinters())
    if (known.name == printer) destination = known.printer();

  tavox::WinspoolSpooler spooler;
  const tavox::PrintJobResult result =
      tavox::runPrintJob(spooler, request, tavox::PrintJobContext{destination, log, ui, &cancelRequested});

  switch (result.status) {
    case tavox::JobStatus::printed:
    case tavox::JobStatus::queued:
      if (result.fileFailed) {
        writeText(2, "tavox-print: not every file was printed\n");
        return 1;
      }
      if (result.pictureFailed) {
        writeText(2, "tavox-print: printed without the -b picture, which did not load\n");
        return 1;
      }
      return 0;
    case tavox::JobStatus::notOpened:  // its message boxes are on standard error
      return 1;
    case tavox::JobStatus::nothingPrinted:
    case tavox::JobStatus::failed:
    case tavox::JobStatus::cancelled:
      writeText(2, "tavox-print: " + result.message + "\n");
      return 1;
  }
  return 1;
}
