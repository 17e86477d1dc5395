#include "support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "formatter/formatter.h"

namespace tavox::test {

namespace {

int memoryFile(const std::string& bytes) {
  int fd = memfd_create("tavox-test", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

namespace {

FormatterOutput runWithInput(const std::vector<std::string>& args, int inputFd, std::function<std::time_t()> clock) {
  StringDocument document;
  StringMessages messages;
  FormatterHost host{document, messages, inputFd, std::move(clock)};
  std::vector<const char*> vector;
  for (const auto& a : args) vector.push_back(a.c_str());
  FormatterResult result = formatterMain(static_cast<int>(vector.size()), vector.data(), host);
  return {document.text, messages.text, result};
}

}  // namespace

FormatterOutput runFormatter(const std::vector<std::string>& args, const std::string& standardInput,
                             std::function<std::time_t()> clock) {
  int inputFd = memoryFile(standardInput);
  FormatterOutput out = runWithInput(args, inputFd, std::move(clock));
  ::close(inputFd);
  return out;
}

FormatterOutput runFormatterOn(const std::vector<std::string>& args, int standardInputFd) {
  return runWithInput(args, standardInputFd, {});
}

std::unique_ptr<SourceStream> streamOf(const std::string& bytes) {
  return std::make_unique<SourceStream>(memoryFile(bytes), true);
}

FailingReads::FailingReads(const std::string& bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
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
  if (::lseek(fd_, static_cast<off_t>(reinterpret_cast<std::uintptr_t>(start)), SEEK_SET) < 0)
    throw std::runtime_error("/proc/self/mem does not seek");
}

FailingReads::~FailingReads() {
  if (fd_ >= 0) ::close(fd_);
  if (mappedSize_ > 0) ::munmap(mapped_, mappedSize_);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavox-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes, std::time_t mtime) const {
  std::string full = path_ + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  {
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (mtime != 0) {
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, full.c_str(), times, 0);
  }
  return full;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string testDataPath(const std::string& relative) {
  return std::string(TAVOX_TEST_DATA_DIR) + "/" + relative;
}

void expectGolden(const std::string& name, const std::string& actual) {
  std::string path = testDataPath("golden/" + name);
  const char* update = std::getenv("TAVOX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden file " << path;
  std::string expected = readFile(path);
  if (expected == actual) return;
  // Report the first differing line, which is what a reader needs.
  std::istringstream e(expected), a(actual);
  std::string el, al;
  int line = 1;
  while (true) {
    bool he = static_cast<bool>(std::getline(e, el));
    bool ha = static_cast<bool>(std::getline(a, al));
    if (!he && !ha) break;
    if (!he || !ha || el != al) {
      ADD_FAILURE() << "golden " << name << " differs at line " << line << "\n  expected: "
                    << (he ? el : "<end>") << "\n  actual:   " << (ha ? al : "<end>");
      return;
    }
    ++line;
  }
  ADD_FAILURE() << "golden " << name << " differs (line ends)";
}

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

int countLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace tavox::test
