// SIGINT, SIGTERM and SIGHUP end the program as its window's close box
// would: the event loops return and every window is destroyed, so that a
// preview removes its temporary files. The handler only writes a byte to a
// pipe that the event loop watches.
#pragma once

#include <functional>

class QObject;

namespace tavox::gui {

// Installs the handlers for the application's life; `owner` holds the pipe's
// watcher. The event loops then end with 128 + the signal, or `onSignal`
// runs in their place when given.
void quitOnTerminationSignals(QObject* owner, std::function<void(int signal)> onSignal = nullptr);
// The signal that ended the event loop, 0 when none did.
int terminationSignal();

}  // namespace tavox::gui
