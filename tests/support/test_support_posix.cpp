// The test support that needs POSIX itself: descriptors that fail on
// purpose (/proc/self/mem) and child processes (fork, pipes, poll).
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <tuple>

#include "base/system.h"
#include "support/test_support.h"

namespace tavox::test {

// The file has no name in any directory and vanishes with its last descriptor. Writing leaves the
// position at the end, so without the rewind a reader would get nothing.
int memoryFile(const std::string& bytes) {
  const int fd = memfd_create("tavox-test", MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error("memfd_create failed");
  if (!system::writeAll(fd, bytes.data(), bytes.size()) || !system::rewind(fd))
    throw std::runtime_error("memory file not written");
  return fd;
}

FailingReads::FailingReads(const std::string& bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages. With pages of 4096 bytes, 5000 bytes need 2; a third is mapped and
  // then given back, and the bytes start at 8192 - 5000 = 3192, so the last one touches the gap.
  const std::size_t dataPages = (bytes.size() + page - 1) / page;
  mappedSize_ = (dataPages + 1) * page;
  void* area = ::mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::runtime_error("mmap failed");
  mapped_ = area;
  // The last page goes: a read that reaches it fails.
  char* end = static_cast<char*>(area) + dataPages * page;
  ::munmap(end, page);
  mappedSize_ -= page;
  char* start = end - bytes.size();
  std::copy(bytes.begin(), bytes.end(), start);
  fd_ = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("/proc/self/mem does not open");
  // In /proc/self/mem the file position is an address in this process, so reading starts at the
  // first byte copied.
  if (::lseek(fd_, static_cast<off_t>(reinterpret_cast<std::uintptr_t>(start)), SEEK_SET) < 0)
    throw std::runtime_error("/proc/self/mem does not seek");
}

FailingReads::~FailingReads() {
  if (fd_ >= 0) ::close(fd_);
  if (mappedSize_ > 0) ::munmap(mapped_, mappedSize_);
}

// The status is the command's exit code, 127 if it could not be started, and -1 if a pipe could
// not be made or a signal ended the command.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& extraEnv) {
  CommandResult result;
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child must also drop its copy of the input's write end, or it would never see the end of
    // its own input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    for (const auto& e : extraEnv) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  std::size_t written = 0;
  bool inputOpen = true;
  if (input.empty()) {
    ::close(in[1]);
    inputOpen = false;
  }
  bool outOpen = true, errOpen = true;
  char buffer[65536];
  // The list for poll is rebuilt each round from the pipes still open; an index of -1 marks one
  // left out. The loop normally ends once both outputs are closed, so waitpid comes after the
  // output is collected.
  while (outOpen || errOpen) {
    struct pollfd fds[3];
    int n = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (outOpen) { fds[n] = {out[0], POLLIN, 0}; outIndex = n++; }
    if (errOpen) { fds[n] = {err[0], POLLIN, 0}; errIndex = n++; }
    if (inputOpen) { fds[n] = {in[1], POLLOUT, 0}; inIndex = n++; }
    if (::poll(fds, n, -1) < 0) break;
    if (inIndex >= 0 && fds[inIndex].revents) {
      ssize_t w = ::write(in[1], input.data() + written, std::min<std::size_t>(input.size() - written, 65536));
      if (w > 0) written += static_cast<std::size_t>(w);
      if (w <= 0 || written == input.size()) {
        ::close(in[1]);
        inputOpen = false;
      }
    }
    for (auto [index, fd, open, sink] : {std::tuple{outIndex, out[0], &outOpen, &result.out},
                                         std::tuple{errIndex, err[0], &errOpen, &result.err}}) {
      // Tests for any event, not just POLLIN: a hang-up may come alone, and the read then returns
      // 0, which closes the pipe.
      if (index >= 0 && fds[index].revents) {
        ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r > 0) sink->append(buffer, static_cast<std::size_t>(r));
        else { *open = false; ::close(fd); }
      }
    }
  }
  if (inputOpen) ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace tavox::test
