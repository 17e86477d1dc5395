// How the front ends put a printer or a job that could not be opened into
// words. Each program chooses its voice once: the Windows programs and the
// dialog name the spooler's call and code, then the spooler's text, in two
// message boxes; tavox-print on Linux says one English sentence in the
// user's terms (the queue, the server), the same words as the dialog's own
// boxes about the server.
#pragma once

#include <string>
#include <vector>

#include "frontend/spooler.h"

namespace tavox {

enum class FailureVoice {
  spoolerCalls,  // "OpenPrinter for 'q' failed: 1801", then the spooler's text
  sentences,     // "There is no queue q on the print server at localhost:631."
};

// The texts of a failure to open, one per message box: `queue` as the job
// named it (empty: the default one), `port` the printer's port (its URI).
std::vector<std::string> openFailureTexts(const SpoolFailure& failure, FailureVoice voice, const std::string& queue,
                                          const std::string& port);

// True for a server on this machine: its local socket, or a loopback name.
bool isLocalServer(const std::string& label);

// What the front ends say of the server `label` ("HOST:PORT" or a socket
// path) when it cannot be reached: which server, and what to do (start
// CUPS here, or reach the other one).
std::string unreachableServerAdvice(const std::string& label);

}  // namespace tavox
