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

void noteSignal(int signal) {
  received = signal;
  const char byte = 1;
  if (writeEnd >= 0) (void)!::write(writeEnd, &byte, 1);
}

}  // namespace

void quitOnTerminationSignals(QObject* owner, std::function<void(int)> onSignal) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // Installed again (a test does so), the new pipe takes over.
  const int previous = writeEnd;
  writeEnd = fds[1];
  if (previous >= 0) ::close(previous);
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QObject::destroyed, [fd = fds[0]] { ::close(fd); });
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [fd = fds[0], onSignal = std::move(onSignal)] {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    if (onSignal)
      onSignal(received.load());
    else
      QCoreApplication::exit(128 + received.load());
  });
  struct sigaction action = {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int terminationSignal() { return received.load(); }

}  // namespace tavox::gui
