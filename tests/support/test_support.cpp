/*
 * Runs the formatter inside the test process and supplies temporary directories, file access and
 * golden comparisons. Both runners pass through one helper that collects the document and the
 * messages in strings; they differ in who owns the input descriptor, which is closed here only
 * when it was made here. A temporary directory lives as long as its object, so paths into it must
 * not be used afterwards. Golden comparisons report through GoogleTest and so belong inside a
 * running test.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "base/system.h"
#include "formatter/formatter.h"

namespace tavox::test {

namespace {

FormatterOutput runWithInput(const std::vector<std::string>& args, int inputFd, std::function<std::time_t()> clock) {
  StringDocument document;
  StringMessages messages;
  FormatterHost host{document, messages, inputFd, std::move(clock)};
  std::vector<const char*> vector;
  // These pointers lead into the strings of `args`, which must stay unchanged until formatterMain
  // returns. Nothing is put in front, so the caller supplies the program name as the first
  // element.
  for (const auto& a : args) vector.push_back(a.c_str());
  FormatterResult result = formatterMain(static_cast<int>(vector.size()), vector.data(), host);
  return {document.text, messages.text, result};
}

}  // namespace

FormatterOutput runFormatter(const std::vector<std::string>& args, const std::string& standardInput,
                             std::function<std::time_t()> clock) {
  int inputFd = memoryFile(standardInput);
  FormatterOutput out = runWithInput(args, inputFd, std::move(clock));
  system::closeDescriptor(inputFd);
  return out;
}

FormatterOutput runFormatterOn(const std::vector<std::string>& args, int standardInputFd) {
  return runWithInput(args, standardInputFd, {});
}

std::unique_ptr<SourceStream> streamOf(const std::string& bytes) {
  return std::make_unique<SourceStream>(memoryFile(bytes), true);
}

TempDir::TempDir() {
  std::random_device random;
  // Stops at the first directory it creates; a name already taken costs one of 100 tries.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           ("tavox-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::error_code error;
    // Made by this call alone: an existing directory answers false.
    if (std::filesystem::create_directory(candidate, error)) path_ = candidate.generic_string();
  }
  if (path_.empty()) throw std::runtime_error("no temporary directory");
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure there instead of throwing file system errors out
  // of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes, std::time_t mtime) const {
  std::string full = path_ + "/" + name;
  // The name is UTF-8 (any bytes on POSIX), as tavox takes it.
  const std::filesystem::path file(std::u8string(full.begin(), full.end()));
  // Lets `name` contain subdirectories, as in ".config/fontconfig/fonts.conf".
  std::filesystem::create_directories(file.parent_path());
  {
    // The inner block closes the file before its time is set; bytes flushed later would change the
    // time again.
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (mtime != 0) {
    const auto when = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(mtime));
    std::filesystem::last_write_time(file, when);
  }
  return full;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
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
  // In this mode the file is rewritten and nothing is compared, so the check cannot fail on a
  // difference.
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
  // Reached when the lines agree but the bytes do not: getline drops the line end, so "a\n" and
  // "a" look alike above.
  ADD_FAILURE() << "golden " << name << " differs (line ends)";
}

int countLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace tavox::test
