// A private cupsd for the tests of the Windows programs that are not
// GoogleTest programs (tests/windows/dialog.sh): the test support's
// server with one raw queue that keeps what it receives, made the default.
//
//   private_cupsd QUEUE
//
// Prints "localhost:PORT RECEIVED-FILE" once the queue takes jobs, then
// answers one line of standard input at a time:
//   ended N   waits (20 s at most) until the queue has N jobs, all ended;
//             answers "ended N", or "jobs K" with the count it has
// and stops the server at the end of standard input. Status 1 when the
// server does not start (the reason on standard error).
#include <unistd.h>

#include <iostream>
#include <string>

#include "cups_server.h"

int main(int argc, char** argv) {
  using tavox::test::CupsServer;
  using tavox::test::cupsServer;
  if (argc != 2) {
    std::cerr << "usage: private_cupsd QUEUE\n";
    return 2;
  }
  const std::string queue = argv[1];
  CupsServer& server = cupsServer();
  if (!server.start()) {
    std::cerr << "private_cupsd: " << server.why() << "\n";
    return 1;
  }
  const std::string received = server.addCopyQueue(queue);
  if (received.empty() || !server.makeDefault(queue)) {
    std::cerr << "private_cupsd: cannot add the queue " << queue << "\n" << server.errorLog();
    return 1;
  }
  std::cout << server.server() << " " << received << std::endl;
  std::string command;
  std::size_t wanted = 0;
  while (std::cin >> command >> wanted) {
    if (command != "ended") continue;
    for (int waited = 0; server.jobs(queue).size() < wanted && waited < 20000; waited += 50) ::usleep(50 * 1000);
    bool allEnded = true;
    for (const tavox::test::ReceivedJob& job : server.jobs(queue)) {
      tavox::test::ReceivedJob ended;
      allEnded = server.waitForJob(queue, job.id, ended) && allEnded;
    }
    const std::size_t count = server.jobs(queue).size();
    if (allEnded && count == wanted) std::cout << "ended " << count << std::endl;
    else std::cout << "jobs " << count << std::endl;
  }
  server.stop();
  return 0;
}
