// A print server that cannot be reached, in words the user can act on:
// which server, and what to do (start CUPS here, or reach the other one).
#pragma once

#include <string>

namespace tavox::gui {

// True for a server on this machine: its local socket, or a loopback name.
bool isLocalServer(const std::string& label);

// What the dialog says of the server `label` ("HOST:PORT" or a socket path)
// when it cannot be reached.
std::string unreachableServerAdvice(const std::string& label);

}  // namespace tavox::gui
