/*
 * Runs a private cupsd on a loopback port, with its own directory tree, and gives tests queues
 * whose output they can read back. start() builds the tree, forks cupsd and points CUPS clients at
 * it through select(); the queue methods then drive it with the command line tools, and jobs() and
 * waitForJob() ask it over libcups. Methods that fail leave a reason in why_ in most cases and
 * return false or an empty string. stop() ends the helper processes and the server and removes the
 * tree. Beside the server stand a listener that never answers, a relay that delays answers, and a
 * child process with captured output.
 */
#include "cups_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>

#include "support/test_support.h"

namespace tavox::test {

namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of its statement, so the text is on file before the
// mode is set. The chmod makes the mode exact whatever the umask is.
void writeText(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// Serves as the readiness test for cupsd and the printers: a completed connect means that
// something listens on the port, not which program it is.
bool canConnect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// The backend: answers the discovery call without arguments, otherwise
// copies the job's file (argument 6) or standard input to the path of its
// device URI, copy:/path.
constexpr const char* kBackend =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct copy \"Unknown\" \"tavox test copy\"'; exit 0; fi\n"
    "path=${DEVICE_URI#copy:}\n"
    "if [ -n \"$6\" ]; then cat -- \"$6\" > \"$path.part\"; else cat > \"$path.part\"; fi || exit 1\n"
    "mv -f -- \"$path.part\" \"$path\"\n";

}  // namespace

// A socket bound to a free loopback port, listening when `listening`;
// -1 when none could be had. `port` is set to the port.
int loopbackSocket(bool listening, int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 lets the kernel choose a free port, and getsockname then tells which one. If
  // any step fails, port stays 0 even though the descriptor may be valid.
  socklen_t size = sizeof address;
  port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      (!listening || ::listen(fd, 64) == 0) && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  return fd;
}

// The port is free at the moment of return but no longer reserved, so another process can take it
// before the caller's program binds it. Returns 0 when no port could be had.
int freeLoopbackPort() {
  int port = 0;
  const int fd = loopbackSocket(false, port);
  if (fd >= 0) ::close(fd);
  return port;
}

// Must be called before start(), which is where the list is read: the program is linked into the
// filter directory and the conversions file is copied into the server root.
void CupsServer::addFilter(const std::string& program, const std::string& conversions) {
  filters_.emplace_back(program, conversions);
}

std::string CupsServer::server() const { return "localhost:" + std::to_string(port_); }

bool CupsServer::start() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tavox-cupsd-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_ = "mkdtemp failed";
    return false;
  }
  // mkdtemp creates the directory with mode 0700. It is opened to 0755 because the configuration
  // below runs jobs as user lp, who has to pass through it.
  dir_ = pattern;
  ::chmod(dir_.c_str(), 0755);
  for (const char* sub : {"root", "bin", "bin/backend", "spool", "spool/tmp", "cache", "state", "log", "client", "out"})
    fs::create_directories(dir_ + "/" + sub);
  // These directories are linked whole, while filter and backend are real directories, since
  // entries of the tests' own are added to them.
  for (const char* sub : {"cgi-bin", "daemon", "driver", "monitor", "notifier"})
    fs::create_symlink(std::string("/usr/lib/cups/") + sub, dir_ + "/bin/" + sub);
  fs::create_directories(dir_ + "/bin/filter");
  for (const auto& entry : fs::directory_iterator("/usr/lib/cups/filter"))
    fs::create_symlink(entry.path(), dir_ + "/bin/filter/" + entry.path().filename().string());
  // create_symlink and copy_file throw when the target name exists, so an added filter must not
  // share its file name with an installed one.
  for (const auto& [program, conversions] : filters_) {
    fs::create_symlink(program, dir_ + "/bin/filter/" + fs::path(program).filename().string());
    fs::copy_file(conversions, dir_ + "/root/" + fs::path(conversions).filename().string());
  }
  fs::create_symlink("/usr/lib/cups/backend/ipp", dir_ + "/bin/backend/ipp");  // driverless queues
  writeText(dir_ + "/bin/backend/copy", kBackend, 0700);  // 0700: cupsd runs it as root

  const std::string& d = dir_;
  // Configuration, spool, cache, state and logs all lie under the test directory, which keeps this
  // server apart from one the machine may run. Programs still come from the system through the
  // links in bin.
  writeText(d + "/root/cups-files.conf",
            "ServerRoot " + d + "/root\n" + "ServerBin " + d + "/bin\n" + "RequestRoot " + d + "/spool\n" +
                "TempDir " + d + "/spool/tmp\n" + "CacheDir " + d + "/cache\n" + "StateDir " + d + "/state\n" +
                "AccessLog " + d + "/log/access_log\n" + "ErrorLog " + d + "/log/error_log\n" + "PageLog " + d +
                "/log/page_log\n" + "Printcap " + d + "/printcap\n" +
                "SystemGroup root\nUser lp\nGroup lp\nFileDevice Yes\n");

  // Each attempt picks a new port and rewrites cupsd.conf, because the port can be lost between
  // the choice and cupsd's own bind.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = freeLoopbackPort();
    // MaxLogSize 0 turns log rotation off, so errorLog() finds everything in one file.
    // PreserveJobHistory keeps finished jobs listed, which waitForJob() needs to see how a job
    // ended.
    writeText(d + "/root/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                          "\nBrowsing No\nWebInterface No\nDefaultAuthType None\nLogLevel warn\n"
                                          "MaxLogSize 0\nPreserveJobHistory Yes\nPreserveJobFiles No\n"
                                          "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n"
                                          "  Allow from ::1\n</Location>\n"
                                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                          "</Policy>\n");
    pid_ = ::fork();
    if (pid_ == 0) {
      // Opened for appending, so that the output of earlier attempts is kept for the message after
      // the last one.
      int log = ::open((d + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, 0);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no cupsd outlives a test program that dies
      std::string c = d + "/root/cupsd.conf", s = d + "/root/cups-files.conf";
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
      int status;
      // The exit is checked before the port: if cupsd has already gone because another program
      // holds the port, that program's listener must not be taken for cupsd.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited = true;
        pid_ = -1;
        break;
      }
      if (canConnect(port_)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (exited) continue;  // the port was taken meanwhile, or cupsd cannot run: try again
    if (!canConnect(port_)) {
      // stop() also removes the directory with its logs unless the environment asks to keep it,
      // and it leaves why_ alone.
      stop();
      why_ = "cupsd did not listen within 10 s";
      return false;
    }
    select();
    return true;
  }
  why_ = "cupsd exited at start: " + readFile(d + "/log/cupsd.out") + errorLog();
  return false;
}

namespace {

// Ends a child and reaps it. SIGCONT comes first because a stopped process would not act on
// SIGTERM until it is continued.
void endProcess(pid_t pid) {
  ::kill(pid, SIGCONT);
  ::kill(pid, SIGTERM);
  int status;
  // waitpid gives 0 while the child still runs, so this waits up to 250 times 20 ms, about 5 s.
  // Once the loop has reaped the child, the next waitpid gives -1 rather than 0 and the SIGKILL is
  // skipped.
  for (int i = 0; i < 250 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

// In a forked child: standard input from /dev/null, standard output and
// error to the given descriptors, `deathSignal` when the test goes, the
// extra environment, then the program. Never returns.
[[noreturn]] void execChild(const std::vector<std::string>& argv, int outFd, int errFd, int deathSignal,
                            const std::vector<std::string>& extraEnv) {
  int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, 0);
  ::dup2(outFd, 1);
  ::dup2(errFd, 2);
  ::prctl(PR_SET_PDEATHSIG, deathSignal);
  // putenv stores the pointer itself and makes no copy; the strings stay valid because extraEnv
  // outlives the exec below.
  for (const auto& e : extraEnv) ::putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execvp finds the end of the argument list by this null pointer.
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// Starts a helper program with its output in `log`; it dies with the test.
pid_t startHelper(const std::vector<std::string>& argv, const std::string& log,
                  const std::vector<std::string>& extraEnv = {}) {
  // The parent is not told when the program cannot be executed: the child just exits with 127, and
  // callers notice when their wait for readiness runs out.
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    execChild(argv, out, out, SIGTERM, extraEnv);
  }
  return pid;
}

// Polls every 20 ms and asks once more after the deadline, so a condition met during the last
// sleep still counts. After the first true, ready is not called again, which matters when it reaps
// a child.
bool waitFor(const std::function<bool()>& ready, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

}  // namespace

bool CupsServer::startBus() {
  const std::string socket = dir_ + "/bus";
  pid_t pid = startHelper({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket},
                          dir_ + "/log/bus.out");
  // Recorded before the wait, so that stop() ends the process even if the bus never becomes ready.
  helpers_.push_back(pid);
  if (!waitFor([&] { return fs::exists(socket); })) {
    why_ = "dbus-daemon did not start: " + readFile(dir_ + "/log/bus.out");
    return false;
  }
  // Set just on success: an empty address makes the next addDriverlessQueue() try to start the bus
  // again.
  busAddress_ = "unix:path=" + socket;
  return true;
}

// Starts a printer program, waits until it listens, creates the queue for it and waits for the
// queue's driver. The result is the directory where the printer keeps the documents it receives,
// or an empty string on failure. The bus is started with the first such queue and shared by later
// ones.
std::string CupsServer::addDriverlessQueue(const std::string& name, const std::string& formats,
                                           const std::vector<std::string>& printerOptions) {
  if (busAddress_.empty() && !startBus()) return "";
  const std::string keep = dir_ + "/out/" + name;
  fs::create_directories(keep);
  const int port = freeLoopbackPort();
  // The first of a comma-separated list: "application/pdf,image/pwg-raster" gives
  // "application/pdf". Without a comma, find returns npos and substr takes the whole string.
  const std::string first = formats.substr(0, formats.find(','));
  std::vector<std::string> argv = {"ippeveprinter", "-f", formats, "-F", first, "-k", "-d", keep, "-r", "off", "-n",
                                   "localhost", "-p", std::to_string(port), "-c", "/bin/true"};
  // Extra options go before the printer's name, which is the positional argument and comes last.
  argv.insert(argv.end(), printerOptions.begin(), printerOptions.end());
  argv.push_back(name);
  pid_t pid = startHelper(argv, dir_ + "/log/" + name + ".out", {"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress_});
  // The pid is held twice: helpers_ is what stop() ends, and printers_ lets killPrinter() find it
  // by name.
  helpers_.push_back(pid);
  printers_[name] = pid;
  // The printer must answer before lpadmin runs, because "-m everywhere" asks the printer itself
  // for its capabilities.
  if (!waitFor([&] { return canConnect(port); })) {
    why_ = "ippeveprinter did not listen: " + readFile(dir_ + "/log/" + name + ".out");
    return "";
  }
  if (!runTool({"lpadmin", "-h", server(), "-p", name, "-E", "-v",
                "ipp://localhost:" + std::to_string(port) + "/ipp/print", "-m", "everywhere"}))
    return "";
  // The queue's driver comes a moment after the queue: until then cupsd
  // calls it a raw queue.
  if (!waitFor([&] {
        // An empty answer also covers a failed query, so a server that is briefly unreachable just
        // means another round.
        const std::string driver = makeAndModel(name);
        return !driver.empty() && driver != "Local Raw Printer";
      })) {
    why_ = "the driverless queue " + name + " still has no driver: " + makeAndModel(name);
    return "";
  }
  return keep;
}

// Simulates a printer that vanishes without notice; its queue stays in cupsd. An unknown name is
// ignored.
void CupsServer::killPrinter(const std::string& name) {
  auto found = printers_.find(name);
  if (found == printers_.end()) return;
  ::kill(found->second, SIGKILL);
  int status;
  ::waitpid(found->second, &status, 0);
  // The pid has been reaped and the system may reuse it, so it must leave helpers_ or stop() could
  // signal an unrelated process.
  helpers_.erase(std::remove(helpers_.begin(), helpers_.end(), found->second), helpers_.end());
  printers_.erase(found);
}

std::string CupsServer::makeAndModel(const std::string& name) const {
  http_t* http = httpConnect2("localhost", port_, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
  if (http == nullptr) return "";
  std::string result;
  if (cups_dest_t* dest = cupsGetNamedDest(http, name.c_str(), nullptr)) {
    // The value points into dest, so it is copied into result before the destination is freed.
    const char* value = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
    result = value != nullptr ? value : "";
    cupsFreeDests(1, dest);
  }
  httpClose(http);
  return result;
}

// Returns the path where the copy backend puts the job's data. The file appears when a job has
// been written completely, through a rename, and the next job on the queue replaces it.
std::string CupsServer::addPostScriptQueue(const std::string& name) {
  std::string out = dir_ + "/out/" + name + ".bin";
  if (!runTool({"lpadmin", "-h", server(), "-p", name, "-E", "-v", "copy:" + out, "-m", "drv:///sample.drv/generic.ppd"}))
    return "";
  return out;
}

// While cupsd is stopped, the kernel still completes connections up to the backlog, so clients
// connect but get no answer until resume().
void CupsServer::pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void CupsServer::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

// SIGKILL also works on a paused server. Clearing pid_ makes later signals and stop() pass over
// it; the helpers keep running until stop().
void CupsServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

void CupsServer::select() const {
  // Clients: this server only, and none of the machine's settings.
  ::setenv("CUPS_SERVER", server().c_str(), 1);
  ::setenv("CUPS_SERVERROOT", (dir_ + "/client").c_str(), 1);
  ::setenv("HOME", (dir_ + "/client").c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  // The environment reaches programs started from here on, while this call sets the server for
  // libcups inside the test process.
  cupsSetServer(server().c_str());
}

// Can be called repeatedly: each pid, list and path is cleared once dealt with. Clearing
// busAddress_ makes the next driverless queue start a new bus instead of using the dead one.
void CupsServer::stop() {
  for (pid_t helper : helpers_) endProcess(helper);
  helpers_.clear();
  printers_.clear();
  busAddress_.clear();
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    // Up to about 5 s for an orderly end, then SIGKILL.
    for (int i = 0; i < 250 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  // With TAVOX_KEEP_CUPSD set, the tree with its logs stays for inspection. remove_all does not
  // follow symbolic links, so the system's CUPS programs behind the links are left in place.
  if (!dir_.empty() && std::getenv("TAVOX_KEEP_CUPSD") == nullptr) {
    std::error_code error;
    fs::remove_all(dir_, error);
    dir_.clear();
  }
}

// On failure why_ gets the tool's name and its output, standard error first; on success an older
// reason stays there.
bool CupsServer::runTool(const std::vector<std::string>& argv) {
  CommandResult result = runCommand(argv);
  if (result.status != 0) why_ = argv[0] + ": " + result.err + result.out;
  return result.status == 0;
}

// Without "-m" the queue has no driver, so it is a raw queue and the document reaches the copy
// backend unfiltered.
std::string CupsServer::addCopyQueue(const std::string& name) {
  std::string out = dir_ + "/out/" + name + ".bin";
  if (!runTool({"lpadmin", "-h", server(), "-p", name, "-E", "-v", "copy:" + out})) return "";
  return out;
}

bool CupsServer::makeDefault(const std::string& name) { return runTool({"lpadmin", "-h", server(), "-d", name}); }

bool CupsServer::reject(const std::string& name) { return runTool({"cupsreject", "-h", server(), name}); }

bool CupsServer::disable(const std::string& name) { return runTool({"cupsdisable", "-h", server(), name}); }

// Sets the hold as the queue's default, so it applies to jobs that arrive later and do not name a
// hold of their own.
bool CupsServer::holdNewJobs(const std::string& name) {
  return setQueueOption(name, "job-hold-until-default=indefinite");
}

bool CupsServer::setQueueOption(const std::string& name, const std::string& option) {
  return runTool({"lpadmin", "-h", server(), "-p", name, "-o", option});
}

bool CupsServer::cancelAll(const std::string& name) { return runTool({"cancel", "-h", server(), "-a", name}); }

std::vector<ReceivedJob> CupsServer::jobs(const std::string& queue) const {
  std::vector<ReceivedJob> result;
  http_t* http = httpConnect2("localhost", port_, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
  if (http == nullptr) return result;
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished ones. An error
  // gives -1, in which case the loop does not run and the result is empty.
  int count = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < count; ++i) result.push_back({jobs[i].id, jobs[i].title ? jobs[i].title : "", jobs[i].state});
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return result;
}

bool CupsServer::waitForJob(const std::string& queue, int id, ReceivedJob& job, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const ReceivedJob& j : jobs(queue)) {
      // IPP numbers the final states last: canceled is 7, aborted 8, completed 9. A job in
      // processing, 5, is polled again; one in completed, 9, is returned. On a timeout job is left
      // unchanged.
      if (j.id == id && j.state >= IPP_JSTATE_CANCELED) {
        job = j;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

std::string CupsServer::errorLog() const {
  std::error_code error;
  if (!fs::exists(dir_ + "/log/error_log", error)) return "";
  return readFile(dir_ + "/log/error_log");
}

SilentListener::SilentListener() {
  // The kernel completes every connection in the backlog: the client sees
  // a server that took its call and says nothing.
  fd_ = loopbackSocket(true, port_);
}

SilentListener::~SilentListener() {
  if (fd_ >= 0) ::close(fd_);
}

// The socket listens before the thread starts, so a client can connect as soon as the constructor
// returns.
SlowAnswers::SlowAnswers(int serverPort, int delayMs) : serverPort_(serverPort), delayMs_(delayMs) {
  fd_ = loopbackSocket(true, port_);
  acceptor_ = std::thread([this] { accept(); });
}

// The order matters: shutting the listener down wakes the blocked accept, and after the join the
// lists no longer change. Shutting down the sockets then wakes relays blocked in recv, and
// descriptors are closed when no thread uses them any more. A relay in its delay finishes the
// sleep first.
SlowAnswers::~SlowAnswers() {
  stop_ = true;
  ::shutdown(fd_, SHUT_RDWR);
  acceptor_.join();  // no socket or relay is added after it
  for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
  for (std::thread& thread : threads_) thread.join();
  ::close(fd_);
  for (int socket : sockets_) ::close(socket);
}

// Opens one connection to the real server for each client and starts two relays, one per
// direction. Until the destructor has joined this thread, sockets_ and threads_ are used here
// alone, so they need no lock.
void SlowAnswers::accept() {
  while (!stop_) {
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(serverPort_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(client);
      ::close(server);
      continue;
    }
    // The sockets live until the end: a relay that ends only shuts its
    // pair down, so that no descriptor is closed under the other relay.
    sockets_.push_back(client);
    sockets_.push_back(server);
    threads_.emplace_back([this, client, server] { relay(client, server, false); });
    threads_.emplace_back([this, client, server] { relay(server, client, true); });
  }
}

// Copies bytes one way until the stream ends. With answers set, it pauses after passing on a
// header block, so the client has the header and must wait for the body.
void SlowAnswers::relay(int from, int to, bool answers) {
  // The end of the header block seen so far, across reads.
  const std::string end = "\r\n\r\n";
  std::size_t matched = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    // Both the end of the stream and an error finish the relay. The shutdown after the loop passes
    // the end on for this direction alone, so the opposite relay can still deliver what is under
    // way.
    if (n <= 0) break;
    std::size_t at = 0;
    while (at < static_cast<std::size_t>(n)) {
      std::size_t piece = static_cast<std::size_t>(n) - at;
      bool headerEnds = false;
      if (answers) {
        for (std::size_t i = at; i < static_cast<std::size_t>(n); ++i) {
          // Counts how much of the blank-line mark has been seen. If one read ends in "\r\n" and
          // the next begins with "\r\n", matched goes from 2 to 4 across them. On a mismatch a
          // "\r" may start a new mark, so the count falls to 1 instead of 0.
          matched = buffer[i] == end[matched] ? matched + 1 : (buffer[i] == end[0] ? 1 : 0);
          if (matched == end.size()) {
            matched = 0;
            // The piece ends with the mark itself: with at 0 and the last "\n" at index 119, 120
            // bytes go out before the delay and the rest follows in the next round.
            piece = i + 1 - at;
            // A "100 Continue" is no answer with a body.
            headerEnds = std::string_view(buffer + at, piece).find(" 100 ") == std::string_view::npos;
            break;
          }
        }
      }
      // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would end the
      // test program. Setting n to -1 carries the failure out to the outer loop.
      if (::send(to, buffer + at, piece, MSG_NOSIGNAL) != static_cast<ssize_t>(piece)) {
        n = -1;
        break;
      }
      at += piece;
      if (headerEnds) {
        ++delayed_;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
      }
    }
    if (n < 0) break;
  }
  ::shutdown(to, SHUT_WR);
}

// Output goes to files rather than pipes, so the child cannot block on a full pipe and out() and
// err() can be read while it runs. The child has its own copies of the descriptors, so the parent
// closes its two.
Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  char out[] = "/tmp/tavox-child-out-XXXXXX", err[] = "/tmp/tavox-child-err-XXXXXX";
  int outFd = ::mkstemp(out), errFd = ::mkstemp(err);
  outPath_ = out;
  errPath_ = err;
  pid_ = ::fork();
  if (pid_ == 0) execChild(argv, outFd, errFd, SIGKILL, extraEnv);
  ::close(outFd);
  ::close(errFd);
}

// A child not yet reaped by wait() is killed and reaped here, so neither a running process nor a
// zombie remains.
Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  ::unlink(outPath_.c_str());
  ::unlink(errPath_.c_str());
}

void Child::signal(int number) const {
  if (pid_ > 0) ::kill(pid_, number);
}

// Returns the raw waitpid status, so an exit code of 1 comes back as 256. A timeout gives -1 and
// keeps pid_, so wait() can be called again. Once the child has been reaped, a further call
// returns -1 at once.
int Child::wait(int timeoutMs) {
  int status = -1;
  bool ended = waitFor(
      [&] {
        if (pid_ <= 0) return true;
        return ::waitpid(pid_, &status, WNOHANG) == pid_;
      },
      timeoutMs);
  if (!ended) return -1;
  pid_ = -1;
  return status;
}

std::string Child::out() const { return readFile(outPath_); }
std::string Child::err() const { return readFile(errPath_); }

// One server for the whole test program, constructed at the first call. It is not started here,
// and queues added by one test stay for the next ones.
CupsServer& cupsServer() {
  static CupsServer server;
  return server;
}

}  // namespace tavox::test
