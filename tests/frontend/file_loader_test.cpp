// The pass-through: which files are PostScript, line ends made LF (across
// read boundaries too), NUL bytes, and what reaches the job and the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "frontend/file_loader.h"
#include "frontend_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using V = std::vector<std::string>;
using namespace std::string_literals;

struct Passed {
  bool result = false;
  std::string document;
  V log;
};

Passed passThrough(const std::string& path) {
  test::BoundLog log;
  test::StringDocument document;
  Passed r;
  {
    DocumentSink sink(document);
    r.result = passThroughFile(path.c_str(), sink, log.messages);
  }
  r.document = document.text;
  r.log = log.lines();
  return r;
}

// Where the pass-through reads a new piece of the file.
constexpr std::size_t kPiece = 1 << 16;

TEST(PassThrough, Table) {
  test::TempDir dir;
  const std::string longLine = "%!" + std::string(200000, 'L');
  // A body that puts the byte after it at the first read boundary.
  const std::string fill = "%!" + std::string(kPiece - 3, 'x');
  struct Case {
    std::string name;
    std::string bytes;
    std::string document;
    V log;
    bool result = true;
  };
  const std::vector<Case> cases = {
      {"a.ps", "%!PS\r\nshowpage\r\n", "%!PS\nshowpage\n", {"a.ps"}},
      {"b.ps", "%%Title: x\nshowpage", "%%Title: x\nshowpage\n", {"b.ps"}},
      {"c.ps", "%!PS\rshowpage\r", "%!PS\nshowpage\n", {"c.ps"}},
      {"d.ps", " %!PS\n", "", {"d.ps isn't PostScript file."}, false},
      {"e.txt", "abc", "", {"e.txt isn't PostScript file."}, false},
      {"f.ps", "%PS\n", "", {"f.ps isn't PostScript file."}, false},
      {"f2.ps", "%", "", {"f2.ps isn't PostScript file."}, false},
      {"f3.ps", "\r\n%!PS\n", "", {"f3.ps isn't PostScript file."}, false},  // the first line is empty
      {"g.ps", "", "", {}},
      {"h.ps", "\0%!PS\n"s, "", {}},  // NUL first: no text
      {"i.ps", "%!PS\nab\0cd\n"s, "%!PS\nab\n", {"i.ps"}},  // the text ends at the first NUL
      {"i2.ps", "%!PS\nab\n\0cd\n"s, "%!PS\nab\n", {"i2.ps"}},
      {"j.ps", longLine + "\r\n", longLine + "\n", {"j.ps"}},  // a line of any length, whole
      {"k.ps", "%!\n\n\n", "%!\n\n\n", {"k.ps"}},
      {"l.ps", "%!a\r\r\nb", "%!a\n\nb\n", {"l.ps"}},  // a lone CR, then CR LF
      {"m.ps", "%!a\n\rb", "%!a\n\nb\n", {"m.ps"}},    // LF, then a lone CR
      {"n.ps", "%!a\n\r\n", "%!a\n\n", {"n.ps"}},
      {"o.ps", "%!\t x \f\n", "%!\t x \f\n", {"o.ps"}},
      // At a read boundary: CR LF split in two, a lone CR, a NUL, the end.
      {"p.ps", fill + "\r\nz", fill + "\nz\n", {"p.ps"}},
      {"q.ps", fill + "\rz", fill + "\nz\n", {"q.ps"}},
      {"r.ps", fill + "\r\r\nz", fill + "\n\nz\n", {"r.ps"}},
      {"s.ps", fill + "\0z\n"s, fill + "\n", {"s.ps"}},
      {"t.ps", fill + "\r", fill + "\n", {"t.ps"}},
      {"u.ps", fill + "y", fill + "y\n", {"u.ps"}},
  };
  for (const Case& c : cases) {
    std::string path = dir.write(c.name, c.bytes);
    Passed r = passThrough(path);
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_TRUE(r.document == c.document) << c.name << ": " << testing::PrintToString(r.document.substr(0, 80))
                                          << " ... " << testing::PrintToString(r.document.substr(kPiece - 8, 16));
    EXPECT_EQ(r.log, c.log) << c.name;
  }
}

TEST(PassThrough, FilesThatCannotBeOpened) {
  test::TempDir dir;
  for (const std::string& name : {dir.path() + "/none.ps", dir.path()}) {
    Passed r = passThrough(name);
    EXPECT_FALSE(r.result) << name;
    EXPECT_EQ(r.document, "") << name;
    EXPECT_EQ(r.log, V{"CreateFile(" + name + ") error."});
  }
}

TEST(PassThrough, AFifoIsTakenAsEmptyWithoutWaiting) {
  test::TempDir dir;
  std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto begin = std::chrono::steady_clock::now();
  Passed r = passThrough(fifo);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_TRUE(r.result);
  EXPECT_EQ(r.document, "");
  EXPECT_TRUE(r.log.empty());
}

}  // namespace
}  // namespace tavox
