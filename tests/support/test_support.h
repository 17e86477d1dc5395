// Helpers shared by the test programs.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/output.h"
#include "base/source_stream.h"
#include "formatter/formatter.h"

namespace tavox::test {

using StringDocument = StringDocumentDestination;
using StringMessages = StringMessageDestination;

struct FormatterOutput {
  std::string document;
  std::string messages;
  FormatterResult result = FormatterResult::complete;
};

// Runs formatterMain in-process; `standardInput` feeds standard input and
// `clock`, when given, dates it.
FormatterOutput runFormatter(const std::vector<std::string>& args,
                             const std::string& standardInput = "",
                             std::function<std::time_t()> clock = {});

// The same with standard input read from a descriptor the caller owns.
FormatterOutput runFormatterOn(const std::vector<std::string>& args, int standardInputFd);

// A descriptor whose reads give `bytes`, for the caller to close; never
// a name in the temporary directory (tests look at what is left there).
int memoryFile(const std::string& bytes);

// A source stream over the given bytes.
std::unique_ptr<SourceStream> streamOf(const std::string& bytes);

// (POSIX only) A descriptor whose reads deliver `bytes` and then fail with EIO, as a
// failing disk or a hung-up terminal would: it reads this process's memory
// through /proc/self/mem, where the bytes stand just below a page that is
// not mapped.
class FailingReads {
 public:
  explicit FailingReads(const std::string& bytes);
  ~FailingReads();
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
};

// A temporary directory removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file; mtime 0 leaves the current time. Returns its path.
  std::string write(const std::string& name, const std::string& bytes, std::time_t mtime = 0) const;

 private:
  std::string path_;
};

// Whether the fixtures that only POSIX has (/proc, fork, file names of any
// bytes) are there; a test that needs them is skipped, saying so, where not.
constexpr bool kPosixFixtures = TAVOX_POSIX_FIXTURES;

// Sun Jun 10 09:30:00 2001 UTC: the tests run with TZ=UTC.
constexpr std::time_t kPinnedTime = 992165400;

std::string readFile(const std::string& path);
std::string testDataPath(const std::string& relative);

// Compares with tests/golden/<name>; TAVOX_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const std::string& name, const std::string& actual);

// (POSIX only) Result of running a command with an argument vector (no shell).
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& extraEnv = {});

// Counts the "\n" separated lines of a text.
int countLines(const std::string& text);

}  // namespace tavox::test
