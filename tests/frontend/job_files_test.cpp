// The job's file list by the system's own rules, on both systems: names
// joined with the system's separator, the names that stand on their own,
// and patterns matched by the system (fnmatch; FindFirstFileW on Windows)
// in name order, Japanese names and directories named like a match included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/job_arguments.h"
#include "frontend/job_files.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using V = std::vector<std::string>;

const bool kWindows = jobfiles::separator() == '\\';

TEST(JobFiles, NamesThatStandOnTheirOwn) {
  struct Case {
    const char* name;
    bool posix;    // absolute on POSIX
    bool windows;  // absolute on Windows
  };
  const Case cases[] = {
      {"/a.txt", true, true},         {"a.txt", false, false},     {"sub/a.txt", false, false},
      {"C:\\doc\\a.txt", false, true}, {"c:/doc/a.txt", false, true}, {"C:a.txt", false, true},
      {"\\\\server\\share\\a.txt", false, true}, {"\\a.txt", false, true}, {"", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(jobfiles::isAbsolute(c.name), kWindows ? c.windows : c.posix) << c.name;
}

TEST(JobFiles, PatternsAndNamesJoinedByTheSystemsRules) {
  test::TempDir dir;
  for (const char* name : {"b.txt", "a.txt", "日本語のメモ.txt", "notes.md"}) dir.write(name, "x\n");
  std::filesystem::create_directory(std::filesystem::u8path(dir.path() + "/old.txt"));  // skipped by a pattern
  const std::string d = dir.path();
  const std::string s(1, jobfiles::separator());
  struct Case {
    std::string text;
    V names;
  };
  const std::vector<Case> cases = {
      {"a.txt", {d + s + "a.txt"}},
      {"*.txt", {d + s + "a.txt", d + s + "b.txt", d + s + "日本語のメモ.txt"}},
      {"日本語*", {d + s + "日本語のメモ.txt"}},
      {"?.md", {}},
      {"*.md a.txt", {d + s + "notes.md", d + s + "a.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(expandFileList(d, c.text), c.names) << c.text;
  EXPECT_EQ(expandFileArguments(d, {"日本語*.txt", "missing.txt"}),
            (V{d + s + "日本語のメモ.txt", d + s + "missing.txt"}));
}

TEST(JobFiles, APatternWithADirectoryOfItsOwnSearchesThere) {
  test::TempDir dir;
  dir.write("sub/inner.txt", "x\n");
  dir.write("top.txt", "x\n");
  const std::string s(1, jobfiles::separator());
  const std::string sub = dir.path() + s + "sub";
  EXPECT_EQ(expandFileList(dir.path(), "sub" + s + "*.txt"), V{sub + s + "inner.txt"});
  // An absolute pattern keeps its own directory, whatever the job's.
  EXPECT_EQ(expandFileList("elsewhere", sub + s + "*.txt"), V{sub + s + "inner.txt"});
}

}  // namespace
}  // namespace tavox
