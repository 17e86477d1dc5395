// Whether the CUPS server can be reached at all, told apart from a server
// that takes the connection and then does not answer (the spooler's bounds
// see to that one).
#pragma once

#include <chrono>
#include <string>

namespace tavox {

// The server as libcups finds it (CUPS_SERVER, client.conf, the local
// socket): "HOST:PORT", or the socket's path.
std::string cupsServerAddress();

// Whether the CUPS server takes a connection within `bound`.
bool cupsServerReachable(std::chrono::milliseconds bound);

}  // namespace tavox
