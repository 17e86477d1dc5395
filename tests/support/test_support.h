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

// A source stream over the given bytes.
std::unique_ptr<SourceStream> streamOf(const std::string& bytes);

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

// Sun Jun 10 09:30:00 2001 UTC: the tests run with TZ=UTC.
constexpr std::time_t kPinnedTime = 992165400;

std::string readFile(const std::string& path);
std::string testDataPath(const std::string& relative);

// Compares with tests/golden/<name>; TAVOX_UPDATE_GOLDEN=1 rewrites it.
void expectGolden(const std::string& name, const std::string& actual);

// Result of running a command with an argument vector (no shell).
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
