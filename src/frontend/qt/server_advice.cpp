/*
 * Decides from a server's label whether it is on this machine, and words the advice to match.
 */
#include "frontend/qt/server_advice.h"

namespace tavox::gui {

bool isLocalServer(const std::string& label) {
  if (!label.empty() && label[0] == '/') return true;
  // Cuts at the last colon, so that "[::1]:631" gives "[::1]" and "localhost:631" gives
  // "localhost"; a label without a colon stays whole.
  const std::string host = label.substr(0, label.rfind(':'));
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1" ||
         host.rfind("localhost.", 0) == 0;
}

std::string unreachableServerAdvice(const std::string& label) {
  if (isLocalServer(label))
    return "The print server at " + label +
           " cannot be reached: CUPS is not running on this machine. Start it (as root: service cups start), "
           "or name the print server to use in CUPS_SERVER.";
  return "The print server at " + label +
         " cannot be reached. Check that CUPS is running there and that this machine can reach it, or name "
         "another print server in CUPS_SERVER.";
}

}  // namespace tavox::gui
