// tavox: the command-line binding. The document goes to standard output,
// messages to standard error; the exit status says how the run ended:
// 0 all formatted and written, 1 a file or the document failed, 2 usage.
#include <csignal>

#include "formatter/formatter.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write: the run ends with status 1
  tavox::FdDocumentDestination document(1);
  tavox::FdMessageDestination messages(2);
  tavox::FormatterHost host{
      .document = document, .messages = messages, .standardInputFd = 0, .nameBadOption = true};
  return tavox::exitStatus(tavox::formatterMain(argc, argv, host));
}
