// tavox-pdf: the document of a tavox job as a PDF, written directly (a
// PostScript input passed through goes to Ghostscript). Takes the
// formatter's options and files as tavox does (the options in TAVOX first),
// plus "-o FILE" ("-" for standard output), "-paper NAME" and "-time-limit
// SECONDS" (Ghostscript's limit). Formatter messages and errors go to
// standard error.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/output.h"
#include "cli/cli.h"
#include "formatter/formatter.h"
#include "pdf/pdf.h"
#include "render/render.h"

namespace {

constexpr const char* kUsage = "usage: tavox-pdf [OPTION]... [FILE]... -o OUT.pdf (tavox-pdf --help says more)\n";

tavox::RenderControl* activeControl = nullptr;
volatile sig_atomic_t caughtSignal = 0;
int emptyInput = -1;  // /dev/null, opened before any signal can come

// Asks the render to stop. When the renderer holds no named files there is
// nothing to clean up: the process ends at once, as the signal asks.
// Otherwise the input is ended (a formatter waiting for standard input sees
// its end) so that the render comes back and removes its files.
extern "C" void onSignal(int signal) {
  caughtSignal = signal;
  if (activeControl) activeControl->cancel.store(true);
  if (!activeControl || !activeControl->holdsNamedFiles.load()) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  if (emptyInput >= 0) ::dup2(emptyInput, 0);
}

// A whole number of seconds, 0 for none.
bool parseSeconds(const char* text, std::chrono::seconds& seconds) {
  long long value = 0;
  const char* end = text + std::strlen(text);
  auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc() || at != end || at == text || value < 0 || value > 1000000000) return false;
  seconds = std::chrono::seconds(value);
  return true;
}

void say(const std::string& text) {
  std::string line = "tavox-pdf: " + text + "\n";
  [[maybe_unused]] ssize_t ignored = ::write(2, line.data(), line.size());
}

int usageError(const std::string& why) {
  say(why);
  [[maybe_unused]] ssize_t ignored = ::write(2, kUsage, std::strlen(kUsage));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = tavox::cli::answerHelpOrVersion(
          argc, argv, {"tavox-pdf", tavox::versionText, tavox::cli::tavoxPdfHelp}, {"-o", "-paper", "-time-limit"}))
    return *status;
  const char* habit = std::getenv("TAVOX");
  std::vector<std::string> leading = tavox::cli::splitOptionWords(habit != nullptr ? habit : "");
  if (auto word = tavox::cli::firstNonOption(leading)) {
    say("TAVOX holds a word that is not an option: " + *word);
    return 2;
  }
  std::vector<const char*> arguments = tavox::cli::withLeadingOptions(argc, argv, leading);

  std::string output;
  tavox::RenderOptions options;
  std::vector<const char*> formatterArguments{argv[0]};
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const char* argument = arguments[i];
    if (std::strcmp(argument, "--") == 0) {
      // Files only from here on, "-o" too; the formatter sees the "--" as well.
      formatterArguments.insert(formatterArguments.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                                arguments.end());
      break;
    }
    if (std::strcmp(argument, "-o") == 0 || std::strcmp(argument, "-paper") == 0 ||
        std::strcmp(argument, "-time-limit") == 0) {
      if (i + 1 == arguments.size()) return usageError(std::string(argument) + " needs a value");
      const char* value = arguments[++i];
      if (argument[1] == 'o') {
        output = value;
        continue;
      }
      if (argument[1] == 't') {
        if (!parseSeconds(value, options.timeLimitPerMegabyte))
          return usageError(std::string("-time-limit needs a whole number of seconds, not \"") + value + "\"");
        continue;
      }
      auto paper = tavox::paperSizeFromName(value);
      if (!paper) return usageError(std::string("unknown paper size \"") + value + "\"");
      options.paper = *paper;
      continue;
    }
    formatterArguments.push_back(argument);
  }
  if (output.empty()) return usageError("no output named: give -o FILE");

  ::signal(SIGPIPE, SIG_IGN);  // a closed pipe ends the writes, not the run
  tavox::RenderControl control;
  emptyInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  activeControl = &control;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(s, &action, nullptr);

  tavox::FdMessageDestination messages(2);
  tavox::RenderOutcome outcome =
      tavox::pdf::writePdf(static_cast<int>(formatterArguments.size()), formatterArguments.data(), output,
                           options, messages, &control);
  activeControl = nullptr;
  if (caughtSignal) {
    ::signal(caughtSignal, SIG_DFL);
    ::raise(caughtSignal);
  }
  if (!outcome.ok) {
    say(outcome.error);
    return outcome.formatterStatus == 2 ? 2 : 1;  // wrong options stay a usage error
  }
  return outcome.formatterStatus;
}
