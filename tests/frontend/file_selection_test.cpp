// File selection: the chooser's answer split into directory and
// names, and the selection built from a chooser's full paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/file_selection.h"
#include "frontend/print_job.h"
#include "support/test_support.h"

namespace tavox {
namespace {

TEST(FileSelection, SplitOfTheAnswer) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::string answer;
    bool ok;
    std::string directory, names;
  };
  const std::vector<Case> cases = {
      {"/doc/a.txt", true, "/doc", "a.txt"},              // one file
      {"/a.txt", true, "", "a.txt"},                      // one file in the root
      {"/doc a.txt b.txt", true, "/doc", "a.txt b.txt"},  // several files
      {"/ a.txt b.txt", true, "", "a.txt b.txt"},         // several in the root
      {"/doc/ a.txt", true, "/doc", "a.txt"},
      {"a.txt", true, cwd, "a.txt"},  // made a full path
      {"", false, "", ""},            // cancel
  };
  for (const Case& c : cases) {
    FileSelection s = splitChooserAnswer(c.answer);
    EXPECT_EQ(s.ok, c.ok) << c.answer;
    EXPECT_EQ(s.directory, c.directory) << c.answer;
    EXPECT_EQ(s.names, c.names) << c.answer;
  }
}

TEST(FileSelection, TheJobJoinsARootFileBack) {
  FileSelection s = splitChooserAnswer("/a.txt");
  EXPECT_EQ(expandFileList(s.directory, s.names), std::vector<std::string>{"/a.txt"});
}

TEST(FileSelection, FromTheChoosersPaths) {
  struct Case {
    std::vector<std::string> paths;
    bool ok;
    std::string directory, names;
  };
  const std::vector<Case> cases = {
      {{"/doc/a.txt"}, true, "/doc", "a.txt"},
      {{"/a.txt"}, true, "", "a.txt"},
      {{"/doc/a.txt", "/doc/b.txt"}, true, "/doc", "a.txt b.txt"},
      {{"/my docs/a.txt", "/my docs/b.txt"}, true, "/my docs", "a.txt b.txt"},  // the directory is apart
      {{"/doc/my file.txt"}, true, "/doc", "my?file.txt"},
      {{"/doc/a b*[c].txt"}, true, "/doc", "a?b\\*\\[c].txt"},
      {{}, false, "", ""},
  };
  for (const Case& c : cases) {
    FileSelection s = selectionFromPaths(c.paths);
    EXPECT_EQ(s.ok, c.ok) << testing::PrintToString(c.paths);
    EXPECT_EQ(s.directory, c.directory) << testing::PrintToString(c.paths);
    EXPECT_EQ(s.names, c.names) << testing::PrintToString(c.paths);
  }
}

TEST(FileSelection, NamesWithBlanksReachTheirFiles) {
  test::TempDir dir;
  std::string a = dir.write("my file.txt", "x\n");
  std::string b = dir.write("odd [1] *.txt", "x\n");
  dir.write("odd [1] x.txt", "x\n");
  FileSelection s = selectionFromPaths({a, b});
  EXPECT_EQ(expandFileList(s.directory, s.names), (std::vector<std::string>{a, b})) << s.names;
}

}  // namespace
}  // namespace tavox
