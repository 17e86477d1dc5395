// The file loader and the pass-through: line splitting, empty
// files and NUL bytes, guarded blocks, and what reaches the job and the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/file_loader.h"
#include "frontend_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using V = std::vector<std::string>;

struct Loaded {
  int result = -1;
  int lines = -1;
  bool table = false;
  V text;
  V log;
};

Loaded load(const std::string& path) {
  test::BoundLog log;
  Loaded r;
  char** table = reinterpret_cast<char**>(1);
  r.result = loadTextFile(path.c_str(), r.lines, table, -1);
  r.table = table != nullptr;
  for (int i = 0; i < r.lines; ++i) r.text.emplace_back(table[i]);
  releaseTextFile(table);
  r.log = log.lines();
  return r;
}

TEST(LoadTextFile, LineSplitting) {
  test::TempDir dir;
  struct Case {
    std::string bytes;
    V lines;
  };
  using namespace std::string_literals;
  const std::vector<Case> cases = {
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\rb", {"a", "b"}},
      {"\r\n", {""}},
      {"\n", {""}},
      {"\r", {""}},
      {"a\r\r\nb", {"a", "", "b"}},  // a lone CR, then CR LF
      {"a\n\rb", {"a", "", "b"}},    // LF, then a lone CR
      {"a\n\r\n", {"a", ""}},
      {"abc", {"abc"}},
      {"", {}},
      {"\0abc\n"s, {}},               // NUL first: no line
      {"ab\0cd\nef\n"s, {"ab"}},      // the text ends at the first NUL
      {"ab\ncd\0\n"s, {"ab", "cd"}},  // ... also within a line
      {"\t x \f\n", {"\t x \f"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    std::string path = dir.write("f" + std::to_string(k++), c.bytes);
    Loaded r = load(path);
    EXPECT_EQ(r.result, 1) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.lines, static_cast<int>(c.lines.size())) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.table, !c.lines.empty()) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.text, c.lines) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(r.log.empty()) << testing::PrintToString(c.bytes);
  }
}

TEST(LoadTextFile, FailuresAreLogged) {
  test::TempDir dir;
  Loaded missing = load(dir.path() + "/missing.ps");
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(missing.lines, 0);
  EXPECT_FALSE(missing.table);
  EXPECT_EQ(missing.log, V{"CreateFile(" + dir.path() + "/missing.ps) error."});
  Loaded directory = load(dir.path());
  EXPECT_EQ(directory.result, 0);
  EXPECT_EQ(directory.log, V{"CreateFile(" + dir.path() + ") error."});
}

TEST(LoadTextFile, AFifoIsReadAsEmptyWithoutWaiting) {
  test::TempDir dir;
  std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto begin = std::chrono::steady_clock::now();
  Loaded r = load(fifo);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.lines, 0);
}

TEST(LoadTextFile, BlocksCarryTheTagsAbsoluteValue) {
  test::TempDir dir;
  std::string path = dir.write("a", "x\ny\n");
  int lines = 0;
  char** table = nullptr;
  ASSERT_EQ(loadTextFile(path.c_str(), lines, table, -1), 1);
  std::int32_t header[2];
  std::memcpy(header, reinterpret_cast<char*>(table) - 8, sizeof header);
  EXPECT_EQ(header[0], 1);
  EXPECT_EQ(header[1], static_cast<std::int32_t>(3 * sizeof(char*)));  // count + 1 entries
  std::memcpy(header, table[0] - 8, sizeof header);
  EXPECT_EQ(header[0], 1);
  EXPECT_EQ(header[1], 5);  // the file's 4 bytes and a NUL
  releaseTextFile(table);
  releaseTextFile(nullptr);
}

TEST(GuardedBlock, IntactGuardReleasesSilently) {
  test::BoxRecorder boxes;
  auto* data = static_cast<char*>(guardedAlloc(10, 7));
  ASSERT_NE(data, nullptr);
  std::memset(data, 'x', 10);
  EXPECT_EQ(std::memcmp(data + 10, "TAVX", 5), 0);  // four letters and a NUL
  guardedFree(data);
  guardedFree(nullptr);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(GuardedBlock, DamagedGuardIsReportedAndTheBlockReleased) {
  test::BoxRecorder boxes;
  for (int damaged : {0, 4}) {
    auto* data = static_cast<char*>(guardedAlloc(10, 7));
    ASSERT_NE(data, nullptr);
    data[10 + damaged] = 'z';  // a write past the end
    guardedFree(data);
  }
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, "INDEX=7, SIZE=10");
  EXPECT_EQ(boxes.boxes[0].title, "Heap Faild");
  EXPECT_FALSE(boxes.boxes[0].ownedByDialog);
}

struct Passed {
  std::string document;
  V log;
};

Passed passThrough(const std::string& path) {
  test::BoundLog log;
  test::StringDocument document;
  {
    DocumentSink sink(document);
    passThroughFile(path.c_str(), sink);
  }
  return {document.text, log.lines()};
}

TEST(PassThrough, Table) {
  test::TempDir dir;
  using namespace std::string_literals;
  const std::string longLine = "%!" + std::string(20000, 'L');
  struct Case {
    std::string name;
    std::string bytes;
    std::string document;
    V log;
  };
  const std::vector<Case> cases = {
      {"a.ps", "%!PS\r\nshowpage\r\n", "%!PS\nshowpage\n", {"a.ps"}},
      {"b.ps", "%%Title: x\nshowpage", "%%Title: x\nshowpage\n", {"b.ps"}},
      {"c.ps", "%!PS\rshowpage\r", "%!PS\nshowpage\n", {"c.ps"}},
      {"d.ps", " %!PS\n", "", {"d.ps isn't PostScript file."}},
      {"e.txt", "abc", "", {"e.txt isn't PostScript file."}},
      {"f.ps", "%PS\n", "", {"f.ps isn't PostScript file."}},
      {"g.ps", "", "", {}},
      {"h.ps", "\0%!PS\n"s, "", {}},
      {"i.ps", "%!PS\nab\0cd\n"s, "%!PS\nab\n", {"i.ps"}},
      {"j.ps", longLine + "\r\n", longLine + "\n", {"j.ps"}},  // a line of any length, whole
      {"k.ps", "%!\n\n\n", "%!\n\n\n", {"k.ps"}},
  };
  for (const Case& c : cases) {
    std::string path = dir.write(c.name, c.bytes);
    Passed r = passThrough(path);
    EXPECT_TRUE(r.document == c.document) << c.name << ": " << r.document.substr(0, 80);
    EXPECT_EQ(r.log, c.log) << c.name;
  }
  Passed missing = passThrough(dir.path() + "/none.ps");
  EXPECT_EQ(missing.document, "");
  EXPECT_EQ(missing.log, V{"CreateFile(" + dir.path() + "/none.ps) error."});
}

}  // namespace
}  // namespace tavox
