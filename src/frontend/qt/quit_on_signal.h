// SIGINT, SIGTERM and SIGHUP end the program as its window's close box
// would: the event loops return and every window is destroyed, so that a
// preview removes its temporary files. The handler only writes a byte to a
// pipe that the event loop watches.
#pragma once

class QObject;

namespace tavox::gui {

// Installs the handlers for the application's life; `owner` holds the pipe's
// watcher. The status the program then ends with is 128 + the signal.
void quitOnTerminationSignals(QObject* owner);
// The signal that ended the event loop, 0 when none did.
int terminationSignal();

}  // namespace tavox::gui
