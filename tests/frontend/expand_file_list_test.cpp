// expandFileList in a temporary directory: plain names, patterns,
// a subdirectory named like a match, blanks, a pattern matching nothing, the
// capacity and the pool limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/print_job.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using V = std::vector<std::string>;

V expand(const std::string& directory, const std::string& text, int capacity = 1998) {
  std::vector<const char*> slots(static_cast<std::size_t>(capacity > 0 ? capacity : 1));
  int n = expandFileList(directory, text, slots.data(), capacity);
  EXPECT_LE(fileNamePool().used(), ArgumentPool::kBytes);
  return V(slots.begin(), slots.begin() + n);
}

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
      {"/abs/path.txt", {d + "//abs/path.txt"}},            // every name is joined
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

TEST_F(ExpandFileList, Capacity) {
  EXPECT_EQ(expand(d, "*.txt", 2), (V{d + "/a.txt", d + "/b.txt"}));
  EXPECT_EQ(expand(d, "a.txt b.txt c.txt", 2), (V{d + "/a.txt", d + "/b.txt"}));
  EXPECT_EQ(expand(d, "a.txt", 0), V{});
}

TEST_F(ExpandFileList, RootDirectoryJoinsToAbsolutePaths) {
  // The job directory of a file in the root is "".
  EXPECT_EQ(expand("", "a.txt"), V{"/a.txt"});
}

TEST_F(ExpandFileList, PoolLimit) {
  // Each stored name takes |directory| + 1 + |name| + 1 bytes of 12,800. Pick
  // a filler name whose copies leave room for a one-character name.
  std::string filler;
  std::size_t each = 0, count = 0, rest = 0;
  for (std::size_t length = 40; length < 200; ++length) {
    each = d.size() + length + 2;
    count = ArgumentPool::kBytes / each;
    rest = ArgumentPool::kBytes - count * each;
    if (rest >= d.size() + 3) {
      filler = std::string(length, 'f');
      break;
    }
  }
  ASSERT_FALSE(filler.empty());
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += filler + " ";

  // All the fillers fit; one more does not, and nothing after it is tried.
  EXPECT_EQ(expand(d, text).size(), count);
  EXPECT_EQ(expand(d, text + filler + " z").size(), count);
  // A name of exactly the room left fits.
  std::string exact(rest - d.size() - 2, 'e');
  V names = expand(d, text + exact);
  ASSERT_EQ(names.size(), count + 1);
  EXPECT_EQ(names.back(), d + "/" + exact);
  EXPECT_EQ(fileNamePool().used(), ArgumentPool::kBytes);
  EXPECT_EQ(expand(d, text + exact + "e").size(), count);

  // A match that does not fit ends its pattern only: the next token is tried.
  const std::string longName = std::string(200, 'p') + ".txt";
  dir.write(longName, "x\n");
  names = expand(d, text + "ppp* z");
  ASSERT_EQ(names.size(), count + 1);
  EXPECT_EQ(names.back(), d + "/z");
}

}  // namespace
}  // namespace tavox
