// tavox: the command-line binding. The document goes to standard output,
// messages to standard error; the exit status is what formatterMain returns.
#include <csignal>

#include "formatter/formatter.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe ends the writes, not the run
  tavox::FdDocumentDestination document(1);
  tavox::FdMessageDestination messages(2);
  tavox::FormatterHost host{document, messages, 0};
  return tavox::formatterMain(argc, argv, host);
}
