// A private CUPS spooler for the tests: cupsd on a free loopback port in a
// temporary directory, with its own configuration, a ServerBin whose
// subdirectories link to /usr/lib/cups's, and a backend of our own that
// copies every job's bytes to the file named by its device URI.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavox::test {

struct ReceivedJob {
  int id = 0;
  std::string title;
  int state = 0;  // ipp_jstate_t
};

class CupsServer {
 public:
  // Before start(): a filter program of our own in ServerBin's filter/
  // beside CUPS's own (linked, so that it finds what is beside it), and
  // its conversion table (a .convs file) in the ServerRoot.
  void addFilter(const std::string& program, const std::string& conversions);
  // Starts cupsd and makes it the clients' server; false with why() set
  // when it does not come up.
  bool start();
  // Makes this the server of the program's clients (libcups, the tools).
  void select() const;
  void stop();
  ~CupsServer() { stop(); }

  const std::string& why() const { return why_; }
  int port() const { return port_; }
  const std::string& dir() const { return dir_; }
  // "localhost:PORT", as clients must name it.
  std::string server() const;

  // A raw queue whose received bytes land in the returned file.
  std::string addCopyQueue(const std::string& name);
  // A driverless queue (lpadmin -m everywhere) on an ippeveprinter of its
  // own that takes only `formats` (a list such as "image/pwg-raster") and
  // keeps every document it receives in the returned directory; more
  // arguments of ippeveprinter after those ("-2": two-sided printing).
  std::string addDriverlessQueue(const std::string& name, const std::string& formats,
                                 const std::vector<std::string>& printerOptions = {});
  // The printer of a driverless queue killed (SIGKILL): it goes away in the
  // middle of whatever it was doing.
  void killPrinter(const std::string& name);
  // What cupsd says the queue's driver is (printer-make-and-model).
  std::string makeAndModel(const std::string& name) const;
  // A queue with CUPS's generic PostScript driver in front of a copy backend.
  std::string addPostScriptQueue(const std::string& name);
  // cupsd stopped (SIGSTOP), let go on (SIGCONT), killed (SIGKILL).
  void pause();
  void resume();
  void kill();
  bool makeDefault(const std::string& name);
  bool reject(const std::string& name);
  // The queue stopped (cupsdisable): it takes jobs and keeps them pending.
  bool disable(const std::string& name);
  // Every new job of the queue held until released (job-hold-until-default).
  bool holdNewJobs(const std::string& name);
  // A default option of the queue ("printer-error-policy=abort-job").
  bool setQueueOption(const std::string& name, const std::string& option);
  bool cancelAll(const std::string& name);
  // All jobs of a queue, completed ones included.
  std::vector<ReceivedJob> jobs(const std::string& queue) const;
  // Waits until the job has ended (completed, canceled or aborted).
  bool waitForJob(const std::string& queue, int id, ReceivedJob& job, int timeoutMs = 20000) const;
  std::string errorLog() const;

 private:
  bool runTool(const std::vector<std::string>& argv);
  bool startBus();
  std::vector<std::pair<std::string, std::string>> filters_;  // program, conversions
  std::string dir_;
  std::string busAddress_;
  std::vector<pid_t> helpers_;  // the bus and the printers, stopped with the server
  std::map<std::string, pid_t> printers_;  // the driverless queues' printers
  std::string why_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A loopback port that nothing listens on at the moment of the call.
int freeLoopbackPort();

// A server that accepts connections on a loopback port and never answers.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A server between the clients and the real one that hands on every byte,
// except that it holds each response's body back for `delayMs` after its
// HTTP header, as a busy cupsd does when it answers many clients.
class SlowAnswers {
 public:
  SlowAnswers(int serverPort, int delayMs);
  ~SlowAnswers();
  SlowAnswers(const SlowAnswers&) = delete;
  SlowAnswers& operator=(const SlowAnswers&) = delete;
  // "localhost:PORT", as clients must name it.
  std::string server() const { return "localhost:" + std::to_string(port_); }
  // How many response bodies were held back so far.
  int delayed() const { return delayed_.load(); }

 private:
  void accept();
  void relay(int from, int to, bool answers);
  int serverPort_, delayMs_;
  int fd_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> delayed_{0};
  std::thread acceptor_;
  std::vector<std::thread> threads_;  // the relays
  std::vector<int> sockets_;
};

// A program running beside the test, its output in files; killed when the
// object goes if it is still running.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  void signal(int number) const;
  // The wait status, or -1 when it has not ended within `timeoutMs`.
  int wait(int timeoutMs);
  std::string out() const;
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};

// The process-wide server of the CUPS test program, started by the
// program's test environment.
CupsServer& cupsServer();

// A queue name of the running GoogleTest test's own: its name and `suffix`.
std::string queueName(const char* suffix);

}  // namespace tavox::test
