#include "frontend/qt/quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>

namespace tavox::gui {

namespace {

// What a signal handler can reach: the pipe's write end and the signal.
// One per process, as signal dispositions are.
int writeEnd = -1;
std::atomic<int> received{0};

void onSignal(int signal) {
  received = signal;
  const char byte = 1;
  if (writeEnd >= 0) (void)!::write(writeEnd, &byte, 1);
}

}  // namespace

void quitOnTerminationSignals(QObject* owner) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  writeEnd = fds[1];
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [fd = fds[0]] {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::exit(128 + received.load());
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int terminationSignal() { return received.load(); }

}  // namespace tavox::gui
