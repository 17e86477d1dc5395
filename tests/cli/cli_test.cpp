#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/test_support.h"

namespace tavox::cli {
namespace {

const ProgramText kProgram{"demo", "1.2", "Usage: demo [OPTION]...\n"};

struct Answer {
  std::optional<int> status;
  std::string out;
};

// Runs answerHelpOrVersion with standard output sent to a file.
Answer answer(const std::vector<const char*>& args) {
  test::TempDir dir;
  std::string path = dir.path() + "/out";
  int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::fflush(stdout);
  int saved = ::dup(1);
  ::dup2(file, 1);
  ::close(file);
  std::vector<const char*> argv{"demo"};
  argv.insert(argv.end(), args.begin(), args.end());
  Answer result;
  result.status = answerHelpOrVersion(static_cast<int>(argv.size()), argv.data(), kProgram, {"-o", "--shot"});
  ::dup2(saved, 1);
  ::close(saved);
  result.out = test::readFile(path);
  return result;
}

TEST(HelpOrVersion, AnsweredWhereverTheyStandButNotAsAValue) {
  const std::string help = "Usage: demo [OPTION]...\n", version = "demo 1.2\n";
  struct Case {
    std::vector<const char*> args;
    std::optional<int> status;
    std::string out;
  } cases[] = {
      {{"--help"}, 0, help},
      {{"-h"}, 0, help},
      {{"--version"}, 0, version},
      {{"-c80", "a.txt", "--help"}, 0, help},
      {{"--version", "--help"}, 0, version},
      {{"-o", "--help"}, std::nullopt, ""},
      {{"--shot", "-h", "--version"}, 0, version},
      {{"--", "--help"}, std::nullopt, ""},
      {{"-H", "--helpme", "-help", "a.txt"}, std::nullopt, ""},
      {{}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    Answer a = answer(c.args);
    EXPECT_EQ(a.status, c.status) << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(a.out, c.out) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST(HelpOrVersion, AFailedWriteIsStatusOne) {
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  int saved = ::dup(1);
  ::dup2(full, 1);
  ::close(full);
  const char* argv[] = {"demo", "--version"};
  std::optional<int> status = answerHelpOrVersion(2, argv, kProgram);
  ::dup2(saved, 1);
  ::close(saved);
  EXPECT_EQ(status, 1);
}

TEST(EnvironmentOptions, WordsGoBetweenTheNameAndTheCommandLine) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {" \t\n", {}},
      {"-c80", {"-c80"}},
      {"  -c80\t-utf8 \n-nh  ", {"-c80", "-utf8", "-nh"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitOptionWords(c.text), c.words) << c.text;

  std::vector<std::string> leading = splitOptionWords("-c80 -utf8");
  const char* argv[] = {"tavox", "-c100", "a.txt"};
  std::vector<const char*> joined = withLeadingOptions(3, argv, leading);
  std::vector<std::string> texts(joined.begin(), joined.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"tavox", "-c80", "-utf8", "-c100", "a.txt"}));
}

TEST(EnvironmentOptions, TheFirstWordThatIsNotAnOption) {
  EXPECT_EQ(firstNonOption(splitOptionWords("-c80 -nh")), std::nullopt);
  EXPECT_EQ(firstNonOption(splitOptionWords("-c80 notes.txt -nh x")), "notes.txt");
}

}  // namespace
}  // namespace tavox::cli
