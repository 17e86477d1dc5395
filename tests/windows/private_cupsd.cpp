// A private cupsd for the tests of the Windows programs that are not
// GoogleTest programs (tests/windows/dialog.sh): the test support's
// server with raw queues that keep what they receive, the first made the
// default.
//
//   private_cupsd QUEUE [QUEUE...]
//
// Prints "localhost:PORT RECEIVED-FILE" (the first queue's) once the
// queues take jobs, then
// answers one line of standard input at a time:
//   ended N   waits (20 s at most) until the first queue has N jobs, all ended;
//             answers "ended N", or "jobs K" with the count it has
// and stops the server at the end of standard input, or on SIGTERM or
// SIGINT. Status 1 when the server does not start (the reason on standard
// error).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include "cups_server.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

// The next line of standard input; false at its end or once a stop is asked for.
bool nextLine(std::string& pending, std::string& line) {
  for (;;) {
    const std::size_t end = pending.find('\n');
    if (end != std::string::npos) {
      line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return true;
    }
    if (stopRequested) return false;
    pollfd input{0, POLLIN, 0};
    if (::poll(&input, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using tavox::test::CupsServer;
  using tavox::test::cupsServer;
  if (argc < 2) {
    std::cerr << "usage: private_cupsd QUEUE [QUEUE...]\n";
    return 2;
  }
  struct sigaction stop {};
  stop.sa_handler = requestStop;
  ::sigaction(SIGTERM, &stop, nullptr);
  ::sigaction(SIGINT, &stop, nullptr);
  CupsServer& server = cupsServer();
  if (!server.start()) {
    std::cerr << "private_cupsd: " << server.why() << "\n";
    return 1;
  }
  const std::string received = server.addCopyQueue(argv[1]);
  if (received.empty() || !server.makeDefault(argv[1])) {
    std::cerr << "private_cupsd: cannot add the queue " << argv[1] << "\n" << server.errorLog();
    return 1;
  }
  std::string files = received;
  for (int i = 2; i < argc; ++i) {
    const std::string other = server.addCopyQueue(argv[i]);
    if (other.empty()) {
      std::cerr << "private_cupsd: cannot add the queue " << argv[i] << "\n" << server.errorLog();
      return 1;
    }
    files += " " + other;
  }
  std::cout << server.server() << " " << files << std::endl;
  std::string pending, line;
  while (nextLine(pending, line)) {
    std::istringstream words(line);
    std::string command, queue = argv[1];
    std::size_t wanted = 0;
    if (!(words >> command >> wanted) || command != "ended") continue;
    if (std::string named; words >> named) queue = named;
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
