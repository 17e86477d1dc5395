/*
 * Names the server libcups is set to use, and probes it by opening a connection and closing it at
 * once.
 */
#include "frontend/spool/server_reach.h"

#include <cups/cups.h>
#include <sys/socket.h>

namespace tavox {

std::string cupsServerAddress() {
  std::string server = cupsServer();
  // A socket path has no port to add.
  if (!server.empty() && server[0] == '/') return server;
  return server + ":" + std::to_string(ippPort());
}

bool cupsServerReachable(std::chrono::milliseconds bound) {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              static_cast<int>(bound.count()), nullptr);
  if (http == nullptr) return false;
  httpClose(http);
  return true;
}

}  // namespace tavox
