// File selection: the chooser's answer split into directory and
// names, and the selection built from full paths (chosen or dropped).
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

TEST(FileSelection, FromFullPaths) {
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
      // Dropped from several directories: the one that holds them all.
      {{"/doc/x/a.txt", "/doc/y/b.txt", "/doc/c.txt"}, true, "/doc", "x/a.txt y/b.txt c.txt"},
      {{"/doc/a.txt", "/doc/x/y/b c.txt"}, true, "/doc", "a.txt x/y/b?c.txt"},
      {{"/doc/a.txt", "/etc/b.txt"}, true, "", "doc/a.txt etc/b.txt"},
      {{"/docs/a.txt", "/doc/b.txt"}, true, "", "docs/a.txt doc/b.txt"},  // whole names, not prefixes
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
  ASSERT_TRUE(std::filesystem::create_directory(dir.path() + "/sub"));
  std::string c = dir.write("sub/my other.txt", "x\n");
  FileSelection s = selectionFromPaths({a, b, c});
  EXPECT_EQ(expandFileList(s.directory, s.names), (std::vector<std::string>{a, b, c})) << s.names;
}

}  // namespace
}  // namespace tavox
