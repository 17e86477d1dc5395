#include "render/ghostscript_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>


extern char** environ;

namespace tavox::render {

const char* const kPageMarker = "%%[tavox: page done]%%";
const char* const kNoFontMarker = "%%[tavox: no Japanese font]%%";

namespace {

constexpr std::size_t kOutputCap = 64 * 1024;
constexpr int kPollMilliseconds = 50;
constexpr std::uint64_t kMegabyte = 1 << 20;

using Clock = std::chrono::steady_clock;

// The caller's variables that may reach Ghostscript: where programs are and
// the locale. Everything else (GS_OPTIONS, GS_LIB, GS_FONTPATH, GS_DEVICE,
// CIDFSUBSTPATH, TEMP, PAPERSIZE and the like) would change what it does.
bool passesToGhostscript(std::string_view entry) {
  for (std::string_view name : {"PATH=", "HOME=", "LANG=", "LANGUAGE=", "LC_"})
    if (entry.rfind(name, 0) == 0) return true;
  return false;
}

// The processor time the process has used, from /proc; zero when unknown.
std::chrono::milliseconds processorTime(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  std::FILE* file = std::fopen(path, "re");
  if (file == nullptr) return {};
  char text[1024];
  std::size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[n] = '\0';
  const char* fields = std::strrchr(text, ')');  // after the command name, which may hold anything
  unsigned long long user = 0, system = 0;
  if (fields == nullptr ||
      std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
    return {};
  long ticks = ::sysconf(_SC_CLK_TCK);
  return std::chrono::milliseconds((user + system) * 1000 / static_cast<unsigned long long>(ticks > 0 ? ticks : 100));
}

}  // namespace

std::chrono::seconds timeLimitFor(std::chrono::seconds perMegabyte, std::uint64_t documentBytes) {
  return perMegabyte * static_cast<long long>(1 + documentBytes / kMegabyte);
}

std::unique_ptr<Ghostscript> Ghostscript::start(const std::vector<std::string>& arguments,
                                                const std::string& scratchDir, const std::vector<int>& inherited,
                                                RenderControl* control, std::chrono::seconds limitPerMegabyte) {
  std::unique_ptr<Ghostscript> gs(new Ghostscript);
  gs->control_ = control;
  gs->limitPerMegabyte_ = limitPerMegabyte;
  int inputFds[2], outputFds[2];
  // A socket rather than a pipe for the input: a write after the program has
  // gone fails with EPIPE instead of raising SIGPIPE in the caller.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputFds) != 0) return gs;
  if (::pipe2(outputFds, O_CLOEXEC) != 0) {
    ::close(inputFds[0]);
    ::close(inputFds[1]);
    return gs;
  }
  ::shutdown(inputFds[0], SHUT_WR);
  gs->input_ = inputFds[1];
  gs->output_ = outputFds[0];
  ::fcntl(gs->input_, F_SETFL, O_NONBLOCK);

  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (passesToGhostscript(*e)) environment.emplace_back(*e);
  environment.push_back("TMPDIR=" + scratchDir);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argvStorage{"gs"};
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argvStorage) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The inherited descriptors first moved above the numbers they take, so
  // that no dup2 in the child is one of a descriptor onto itself (which
  // would leave it closed on exec).
  std::vector<int> moved;
  for (int fd : inherited) moved.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, 10 + static_cast<int>(inherited.size())));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outputFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, outputFds[1], 2);
  for (std::size_t i = 0; i < moved.size(); ++i)
    posix_spawn_file_actions_adddup2(&actions, moved[i], 3 + static_cast<int>(i));
  // The child takes the default signal dispositions and an open mask, whatever
  // the caller's thread has, and a process group of its own.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  bool movedAll = true;
  for (int fd : moved) movedAll = movedAll && fd >= 0;
  int spawned = movedAll ? ::posix_spawnp(&pid, "gs", &actions, &attributes, argv.data(), envp.data()) : -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  for (int fd : moved)
    if (fd >= 0) ::close(fd);
  ::close(inputFds[0]);
  ::close(outputFds[1]);
  if (spawned != 0) return gs;
  gs->pid_ = pid;
  gs->run_.started = true;
  return gs;
}

Ghostscript::~Ghostscript() {
  if (run_.started && !reaped_) {
    stop();
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (input_ >= 0) ::close(input_);
  if (output_ >= 0) ::close(output_);
}

void Ghostscript::stop() {
  if (stopped_ || pid_ < 0) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);  // should the group not have been made
  stopped_ = true;
}

void Ghostscript::checkLimits() {
  if (stopped_) return;
  if (control_ && control_->cancel.load(std::memory_order_relaxed)) {
    run_.cancelled = true;
    stop();
    return;
  }
  if (limitPerMegabyte_.count() > 0 && processorTime(pid_) > timeLimitFor(limitPerMegabyte_, written_)) {
    run_.timedOut = true;
    stop();
  }
}

bool Ghostscript::pump(bool forInput, int milliseconds) {
  if (output_ < 0) return false;
  pollfd fds[2] = {{output_, POLLIN, 0}, {input_, POLLOUT, 0}};
  int ready = ::poll(fds, forInput && input_ >= 0 ? 2 : 1, milliseconds);
  if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return true;
  char buffer[4096];
  ssize_t n = ::read(output_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {  // every writer has gone: the program has ended
    ::close(output_);
    output_ = -1;
    if (!pending_.empty() && run_.output.size() < kOutputCap) run_.output += pending_;
    pending_.clear();
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(n));
  // Page markers are counted, the rest kept.
  std::size_t start = 0, end;
  while ((end = pending_.find('\n', start)) != std::string::npos) {
    std::string_view line(pending_.data() + start, end - start);
    if (line == kPageMarker) {
      ++run_.pages;
      if (control_ && control_->onPage) control_->onPage(run_.pages);
    } else if (line == kNoFontMarker) {
      run_.lackedJapaneseFont = true;
    } else if (run_.output.size() < kOutputCap) {
      run_.output.append(line);
      run_.output += '\n';
    }
    start = end + 1;
  }
  pending_.erase(0, start);
  return true;
}

bool Ghostscript::write(const char* data, std::size_t size) {
  if (!run_.started) return false;
  auto lastLook = Clock::now();
  if (control_ && control_->cancel.load(std::memory_order_relaxed)) checkLimits();
  while (size > 0 && !stopped_ && input_ >= 0) {
    ssize_t n = ::send(input_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      written_ += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The program is busy: hear what it says while its input is full.
      if (!pump(true, kPollMilliseconds)) break;
      if (Clock::now() - lastLook >= std::chrono::milliseconds(kPollMilliseconds)) {
        checkLimits();
        lastLook = Clock::now();
      }
      continue;
    }
    break;  // it has closed its input
  }
  if (size > 0) return false;
  // Page ends reported as they come, without a wait.
  if (Clock::now() - lastDrain_ >= std::chrono::milliseconds(kPollMilliseconds)) {
    while (pump(false, 0) && output_ >= 0) {
      pollfd more{output_, POLLIN, 0};
      if (::poll(&more, 1, 0) <= 0) break;
    }
    checkLimits();
    lastDrain_ = Clock::now();
  }
  return !stopped_;
}

GhostscriptRun Ghostscript::finish() {
  if (!run_.started) return run_;
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  auto lastLook = Clock::now() - std::chrono::seconds(1);
  while (output_ >= 0) {
    if (Clock::now() - lastLook >= std::chrono::milliseconds(kPollMilliseconds)) {
      checkLimits();
      lastLook = Clock::now();
    }
    pump(false, kPollMilliseconds);
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  run_.exitedCleanly = !stopped_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run_;
}

std::string ghostscriptError(const std::string& output) {
  std::size_t at = output.find("Error: ");
  if (at == std::string::npos) {
    // No error of the interpreter's: its last words, whatever they are.
    std::size_t end = output.find_last_not_of(" \n");
    if (end == std::string::npos) return "no message";
    std::size_t newline = output.rfind('\n', end);
    std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return output.substr(start, end - start + 1);
  }
  std::size_t end = output.find('\n', at);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace tavox::render
