// tavox-print: the job of the dialog's Print button without the dialog.
//
//   tavox-print [-P printer] [-f format] [-o "option text"] [-d job-directory] file-text...
//
// The printer is the CUPS default destination unless -P names a queue; the
// format is one of the eight choices of the dialog, by index 0..7, radio id,
// option ("-c80") or caption ("120x100", "PostScript File"), default
// 120x100; the file text is the arguments joined by blanks, resolved against
// the job directory (default: the current directory), wildcards allowed.
// The log's lines go to standard output, message-box texts to standard error.
// Exit status: 0 when the job was opened and its document finished, 1 when
// not, 2 for a bad invocation.
#include <getopt.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/descriptor_write.h"
#include "cli/cli.h"
#include "frontend/message_box.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/printer_info.h"
#include "frontend/spool/cups_spooler.h"
#include "frontend/texts.h"

namespace {

constexpr const char* kUsage =
    "usage: tavox-print [-P printer] [-f format] [-o \"option text\"] [-d job-directory] file-text...\n";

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

int badInvocation(const char* why) {
  if (why != nullptr) writeAll(2, std::string("tavox-print: ") + why + "\n");
  writeAll(2, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = tavox::cli::answerHelpOrVersion(argc, argv,
                                                    {"tavox-print", tavox::texts::productVersion,
                                                     tavox::cli::tavoxPrintHelp},
                                                    {"-P", "-f", "-o", "-d"}))
    return *status;
  std::signal(SIGPIPE, SIG_IGN);
  std::string printer;
  bool printerGiven = false;
  const tavox::LayoutChoice* layout = tavox::findLayoutChoice(tavox::kDefaultLayoutOption);
  std::string optionText;
  std::string directory;
  bool directoryGiven = false;

  int c;
  opterr = 0;
  while ((c = ::getopt(argc, argv, "+P:f:o:d:")) != -1) {
    switch (c) {
      case 'P':
        printer = optarg;
        printerGiven = true;
        break;
      case 'f':
        layout = tavox::findLayoutChoice(optarg);
        if (layout == nullptr) return badInvocation((std::string("unknown format: ") + optarg).c_str());
        break;
      case 'o':
        optionText = optarg;
        break;
      case 'd':
        directory = optarg;
        directoryGiven = true;
        break;
      default:
        return badInvocation(nullptr);
    }
  }
  if (optind >= argc) return badInvocation("no file text");

  std::string fileText;
  for (int i = optind; i < argc; ++i) {
    if (i > optind) fileText += ' ';
    fileText += argv[i];
  }
  if (!directoryGiven) {
    std::error_code error;
    directory = std::filesystem::current_path(error).string();
  }
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();

  tavox::setCaption(tavox::texts::productName, tavox::texts::productVersion);
  tavox::setMessageBoxFunction([](const tavox::MessageBoxRequest& box) { writeAll(2, box.text + "\n"); });
  StandardOutputLog log;
  tavox::bindLog(&log);

  if (printerGiven) {
    // As a printer picked in the chooser: its make and model and its device
    // URI when the server knows it.
    tavox::setPrinter(printer, "", "");
    for (const tavox::CupsDestination& d : tavox::cupsDestinations())
      if (d.name == printer) tavox::setPrinter(d.name, d.makeAndModel, d.deviceUri);
  } else {
    tavox::loadDefaultPrinter(tavox::cupsDefaultPrinterEntry());
  }

  tavox::PrintJobRequest request;
  char device[128], port[64];
  request.device = tavox::copyDevice(device, sizeof device);
  request.port = tavox::copyPort(port, sizeof port);
  request.layoutOption = layout->option;
  request.optionText = optionText;
  request.directory = directory;
  request.fileText = fileText;
  request.standardInputFd = 0;

  tavox::CupsSpooler spooler;
  int opened = tavox::printCommand(spooler, request);
  tavox::bindLog(nullptr);
  if (opened == 0) return 1;
  if (!spooler.finished()) {
    writeAll(2, "tavox-print: the job did not reach the spooler whole: " + spooler.finishError() + "\n");
    return 1;
  }
  return 0;
}
