#include "render/ghostscript_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>


extern char** environ;

namespace tavox::render {

const char* const kPageMarker = "%%[tavox: page done]%%";

namespace {

constexpr std::size_t kOutputCap = 64 * 1024;
constexpr int kPollMilliseconds = 50;

bool cancelRequested(RenderControl* control) {
  return control && control->cancel.load(std::memory_order_relaxed);
}

// Splits what arrived into lines: page markers are counted, the rest kept.
void takeLines(std::string& pending, GhostscriptRun& run, RenderControl* control) {
  std::size_t start = 0, end;
  while ((end = pending.find('\n', start)) != std::string::npos) {
    std::string_view line(pending.data() + start, end - start);
    if (line == kPageMarker) {
      ++run.pages;
      if (control && control->onPage) control->onPage(run.pages);
    } else if (run.output.size() < kOutputCap) {
      run.output.append(line);
      run.output += '\n';
    }
    start = end + 1;
  }
  pending.erase(0, start);
}

}  // namespace

GhostscriptRun runGhostscript(const std::vector<std::string>& arguments, const std::string& scratchDir,
                              RenderControl* control) {
  GhostscriptRun run;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;

  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) environment.emplace_back(*e);
  environment.push_back("TMPDIR=" + scratchDir);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argvStorage{"gs"};
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argvStorage) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  // The child takes the default signal dispositions and an open mask, whatever
  // the caller's thread has.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int spawned = ::posix_spawnp(&pid, "gs", &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return run;
  }
  run.started = true;

  std::string pending;
  char buffer[4096];
  bool stopping = false;
  for (;;) {
    if (!stopping && cancelRequested(control)) {
      ::kill(pid, SIGKILL);
      stopping = true;
      run.cancelled = true;
    }
    pollfd readable{pipeFds[0], POLLIN, 0};
    int ready = ::poll(&readable, 1, kPollMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // every writer has gone: the program has ended
    pending.append(buffer, static_cast<std::size_t>(n));
    takeLines(pending, run, control);
  }
  ::close(pipeFds[0]);
  if (!pending.empty() && run.output.size() < kOutputCap) run.output += pending;

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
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
