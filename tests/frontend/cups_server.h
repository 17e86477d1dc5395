// A private CUPS spooler for the tests: cupsd on a free loopback port in a
// temporary directory, with its own configuration, a ServerBin whose
// subdirectories link to /usr/lib/cups's, and a backend of our own that
// copies every job's bytes to the file named by its device URI.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavox::test {

struct ReceivedJob {
  int id = 0;
  std::string title;
  int state = 0;  // ipp_jstate_t
};

class CupsServer {
 public:
  // Starts cupsd; false with why() set when it does not come up.
  bool start();
  void stop();
  ~CupsServer() { stop(); }

  const std::string& why() const { return why_; }
  int port() const { return port_; }
  const std::string& dir() const { return dir_; }
  // "localhost:PORT", as clients must name it.
  std::string server() const;

  // A raw queue whose received bytes land in the returned file.
  std::string addCopyQueue(const std::string& name);
  bool makeDefault(const std::string& name);
  bool reject(const std::string& name);
  // All jobs of a queue, completed ones included.
  std::vector<ReceivedJob> jobs(const std::string& queue) const;
  // Waits until the job has ended (completed, canceled or aborted).
  bool waitForJob(const std::string& queue, int id, ReceivedJob& job, int timeoutMs = 20000) const;
  std::string errorLog() const;

 private:
  bool runTool(const std::vector<std::string>& argv);
  std::string dir_;
  std::string why_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A loopback port that nothing listens on at the moment of the call.
int freeLoopbackPort();

// The process-wide server of the CUPS test program.
CupsServer& cupsServer();

}  // namespace tavox::test
