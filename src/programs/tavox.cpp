// tavox: the command-line binding. The document goes to standard output,
// messages to standard error; the exit status says how the run ended:
// 0 all formatted and written, 1 a file or the document failed, 2 usage.
// --help and --version are answered here, before the formatter runs; the
// options in TAVOX come before the command line's.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/system.h"
#include "cli/cli.h"
#include "formatter/formatter.h"

int main(int argc, char** argv) {
  tavox::system::useBinaryStandardStreams();
  const tavox::system::ProgramArguments utf8Arguments(argc, argv);
  argc = utf8Arguments.count();
  const char* const* const argumentVector = utf8Arguments.vector();
  if (auto status = tavox::cli::answerHelpOrVersion(argc, argumentVector,
                                                    {"tavox", tavox::versionText, tavox::cli::tavoxHelp}))
    return *status;
  tavox::system::reportClosedPipeAsError();  // a closed pipe is a failed write: the run ends with status 1
  tavox::FdDocumentDestination document(1);
  tavox::FdMessageDestination messages(2);

  const char* habit = std::getenv("TAVOX");
  std::vector<std::string> leading = tavox::cli::splitOptionWords(habit != nullptr ? habit : "");
  if (auto word = tavox::cli::firstNonOption(leading)) {
    messages.diagnostic("tavox: TAVOX holds a word that is not an option: " + *word + "\n");
    tavox::printUsage(messages);
    return 2;
  }
  std::vector<const char*> arguments = tavox::cli::withLeadingOptions(argc, argumentVector, leading);

  tavox::FormatterHost host{
      .document = document, .messages = messages, .standardInputFd = 0, .nameBadOption = true};
  return tavox::exitStatus(
      tavox::formatterMain(static_cast<int>(arguments.size()), arguments.data(), host));
}
