// The file list in a temporary directory: the dialog's field (plain
// names, patterns, a subdirectory named like a match, blanks, a pattern
// matching nothing) and tavox-print's arguments (one name or pattern each),
// with no limit on their number.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/print_job.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using V = std::vector<std::string>;

V expand(const std::string& directory, const std::string& text) { return expandFileList(directory, text); }

class ExpandFileList : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "notes.md", ".hidden.txt", "x y.txt"}) dir.write(name, "x\n");
    std::filesystem::create_directory(d + "/old.txt");  // a directory named like a match
    dir.write("old.txt/inner.txt", "x\n");
  }
  test::TempDir dir;
  const std::string d = dir.path();
};

TEST_F(ExpandFileList, Table) {
  struct Case {
    std::string text;
    V names;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"   ", {}},
      {"a.txt", {d + "/a.txt"}},
      {"  a.txt   b.txt  ", {d + "/a.txt", d + "/b.txt"}},  // no empty names
      {"missing.txt", {d + "/missing.txt"}},                // a plain name is not checked
      {"/abs/path.txt", {"/abs/path.txt"}},                 // an absolute name is kept
      {d + "/*.md", {d + "/notes.md"}},                     // and so is an absolute pattern's directory
      {"*.txt", {d + "/a.txt", d + "/b.txt", d + "/c.txt", d + "/x y.txt"}},  // old.txt skipped
      {"?.txt", {d + "/a.txt", d + "/b.txt", d + "/c.txt"}},
      {"*.md a.txt", {d + "/notes.md", d + "/a.txt"}},
      {"*.none", {}},  // nothing, and no message
      {"*.none b.txt", {d + "/b.txt"}},
      {".*.txt", {d + "/.hidden.txt"}},  // a leading dot is matched explicitly
      {"x?y.txt", {d + "/x y.txt"}},    // how the chooser carries a name with a blank
      {"old.txt/*.txt", {d + "/old.txt/inner.txt"}},
      {"a.txt\tb.txt", {d + "/a.txt\tb.txt"}},  // only the space separates
  };
  for (const Case& c : cases) EXPECT_EQ(expand(d, c.text), c.names) << "text [" << c.text << "]";
}

TEST_F(ExpandFileList, RootDirectoryJoinsToAbsolutePaths) {
  // The job directory of a file in the root is "".
  EXPECT_EQ(expand("", "a.txt"), V{"/a.txt"});
}

TEST_F(ExpandFileList, AnyNumberOfFiles) {
  test::TempDir many;
  V expected;
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "file_with_a_longish_name_%04d.txt", i);
    expected.push_back(many.write(name, "x\n"));
    text += std::string(name) + " ";
  }
  EXPECT_EQ(expand(many.path(), "*.txt"), expected);
  EXPECT_EQ(expand(many.path(), text), expected);
}

TEST_F(ExpandFileList, ArgumentsAreOneNameOrPatternEach) {
  dir.write("my notes.txt", "x\n");
  dir.write("star*.txt", "x\n");
  struct Case {
    V arguments;
    V names;
  };
  const std::vector<Case> cases = {
      {{"my notes.txt"}, {d + "/my notes.txt"}},  // a blank belongs to the name
      {{"/abs/x.txt", "a.txt"}, {"/abs/x.txt", d + "/a.txt"}},
      {{"?.txt", "missing.txt"}, {d + "/a.txt", d + "/b.txt", d + "/c.txt", d + "/missing.txt"}},
      {{"star*.txt"}, {d + "/star*.txt"}},  // an existing file, though it looks like a pattern
      {{"*.none"}, {}},
      {{""}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expandFileArguments(d, c.arguments), c.names) << testing::PrintToString(c.arguments);
}

}  // namespace
}  // namespace tavox
