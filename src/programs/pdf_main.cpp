// tavox-pdf: the document of a tavox job as a PDF. Takes the formatter's
// options and files as tavox does, plus "-o FILE" ("-" for standard output)
// and "-paper NAME". Formatter messages and errors go to standard error.
// --help and --version are answered first; the options in TAVOX come
// before the command line's, as for tavox.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "formatter/formatter.h"
#include "formatter/output.h"
#include "render/render.h"

namespace {

constexpr const char* kUsage =
    "usage: tavox-pdf [options] file... -o out.pdf\n"
    "  -o FILE      the PDF to write; \"-\" writes it to standard output\n"
    "  -paper NAME  the paper size: a4 (the default), letter, a3, b4, b5 (JIS) or legal\n"
    "  every other option as tavox takes it (run tavox without arguments for the list)\n";

tavox::RenderControl* activeControl = nullptr;
volatile sig_atomic_t caughtSignal = 0;

// Asks the render to stop. When the renderer holds no named files there is
// nothing to clean up: the process ends at once, as the signal asks.
extern "C" void onSignal(int signal) {
  caughtSignal = signal;
  if (activeControl) activeControl->cancel.store(true);
  if (!activeControl || !activeControl->holdsNamedFiles.load()) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
}

void say(const std::string& text) {
  std::string line = "tavox-pdf: " + text + "\n";
  [[maybe_unused]] ssize_t ignored = ::write(2, line.data(), line.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = tavox::cli::answerHelpOrVersion(argc, argv, {"tavox-pdf", tavox::versionText, tavox::cli::tavoxPdfHelp},
                                                    {"-o", "-paper"}))
    return *status;
  std::string output;
  tavox::RenderOptions options;
  const char* habit = std::getenv("TAVOX");
  std::vector<std::string> leading = tavox::cli::splitOptionWords(habit != nullptr ? habit : "");
  if (auto word = tavox::cli::firstNonOption(leading)) {
    say("TAVOX holds a word that is not an option: " + *word);
    return 2;
  }
  std::vector<const char*> formatterArguments = tavox::cli::withLeadingOptions(1, argv, leading);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 || std::strcmp(argv[i], "-paper") == 0) {
      if (i + 1 == argc) {
        say(std::string(argv[i]) + " needs a value");
        ::write(2, kUsage, std::strlen(kUsage));
        return 2;
      }
      if (argv[i][1] == 'o') {
        output = argv[++i];
        continue;
      }
      auto paper = tavox::paperSizeFromName(argv[++i]);
      if (!paper) {
        say(std::string("unknown paper size \"") + argv[i] + "\"");
        ::write(2, kUsage, std::strlen(kUsage));
        return 2;
      }
      options.paper = *paper;
      continue;
    }
    formatterArguments.push_back(argv[i]);
  }
  if (output.empty()) {
    say("no output named: give -o FILE");
    ::write(2, kUsage, std::strlen(kUsage));
    return 2;
  }

  ::signal(SIGPIPE, SIG_IGN);  // a closed pipe ends the writes, not the run
  tavox::RenderControl control;
  activeControl = &control;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(s, &action, nullptr);

  tavox::FdMessageDestination messages(2);
  tavox::RenderOutcome outcome =
      tavox::formatToPdf(static_cast<int>(formatterArguments.size()), formatterArguments.data(),
                         output, options, messages, &control);
  activeControl = nullptr;
  if (caughtSignal) {
    ::signal(caughtSignal, SIG_DFL);
    ::raise(caughtSignal);
  }
  if (!outcome.ok) {
    // Wrong options: the formatter has shown the usage, and says so with 2.
    if (outcome.formatterStatus == 2) return 2;
    say(outcome.error);
    return 1;
  }
  return outcome.formatterStatus;
}
