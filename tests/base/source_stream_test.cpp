// The source stream's text mode: CR LF arrives as LF, a lone CR stays, a
// byte 26 ends the input; also across the 64 KiB buffer boundary, with
// pipes, with preloaded bytes and with one byte pushed back.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/source_stream.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using namespace std::string_literals;

std::string drain(SourceStream& stream) {
  std::string out;
  for (int guard = 0; guard < (1 << 22); ++guard) {
    int c = stream.get();
    if (c == SourceStream::kEnd) break;
    EXPECT_TRUE(c >= 0 && c <= 255);
    out += static_cast<char>(c);
  }
  EXPECT_EQ(stream.get(), SourceStream::kEnd) << "the end stays the end";
  return out;
}

std::string textOf(const std::string& bytes) { return drain(*test::streamOf(bytes)); }

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    closeWriter();
    if (fds[0] >= 0) ::close(fds[0]);
  }
  void write(const std::string& bytes) {
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
};

TEST(SourceStream, TextMode) {
  struct Case {
    const char* name;
    std::string input;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"},
      {"lone CR stays", "a\rb", "a\rb"},
      {"CR CR LF keeps the first CR", "a\r\r\n", "a\r\n"},
      {"CR at the end stays", "a\r", "a\r"},
      {"LF CR stays", "a\n\rb", "a\n\rb"},
      {"byte 26 ends the input", "ab\x1A" "cd", "ab"},
      {"byte 26 first", "\x1A" "cd", ""},
      {"CR before byte 26 stays", "a\r\x1A\n", "a\r"},
      {"NUL and high bytes pass", "a\0\xFF\x8E\x1B"s, "a\0\xFF\x8E\x1B"s},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textOf(c.input), c.text);
  }
}

// A regular file is read 64 KiB at a time, so a CR as the last byte of the
// first read meets its LF at the start of the second.
TEST(SourceStream, CrLfAcrossTheBufferBoundaryOfAFile) {
  constexpr std::size_t kBuffer = 1 << 16;
  std::string input(kBuffer - 1, 'x');
  input += "\r\ny\r";
  input += std::string(kBuffer - 4, 'z');  // the second read ends in a CR again
  input += "\r\n";
  std::string expected(kBuffer - 1, 'x');
  expected += "\ny\r";
  expected += std::string(kBuffer - 4, 'z');
  expected += "\n";
  EXPECT_EQ(textOf(input), expected);

  // A lone CR at the boundary stays, and the byte after it is not lost.
  std::string lone(kBuffer - 1, 'x');
  lone += "\rq";
  EXPECT_EQ(textOf(lone), std::string(kBuffer - 1, 'x') + "\rq");
}

// On a pipe a read returns what has been written so far: the CR ends one
// read and the LF begins the next.
TEST(SourceStream, CrLfAcrossReadsOfAPipe) {
  Pipe pipe;
  pipe.write("ab\r");
  SourceStream stream(pipe.fds[0], false);
  EXPECT_EQ(stream.get(), 'a');  // this read takes "ab\r" only
  pipe.write("\ncd\r");
  EXPECT_EQ(stream.get(), 'b');
  EXPECT_EQ(stream.get(), '\n');
  EXPECT_EQ(stream.get(), 'c');
  EXPECT_EQ(stream.get(), 'd');
  pipe.write("e");
  pipe.closeWriter();
  EXPECT_EQ(stream.get(), '\r');
  EXPECT_EQ(drain(stream), "e");
}

TEST(SourceStream, LoneCrLastOnAPipe) {
  Pipe pipe;
  pipe.write("a\r");
  pipe.closeWriter();
  SourceStream stream(pipe.fds[0], false);
  EXPECT_EQ(drain(stream), "a\r");
}

// A CR as the last byte makes the stream look for an LF and meet the end;
// after that the descriptor is not read again (on a terminal a second read
// would wait for more input).
TEST(SourceStream, NoReadAfterTheEndMetBehindACr) {
  int fd = ::memfd_create("tavox-stream-test", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "a\r", 2), 2);
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  SourceStream stream(fd, true);
  EXPECT_EQ(stream.get(), 'a');
  EXPECT_EQ(stream.get(), '\r');
  // The file grows after the end was met.
  ASSERT_EQ(::pwrite(fd, "\nb", 2, 2), 2);
  EXPECT_EQ(stream.get(), SourceStream::kEnd);
}

TEST(SourceStream, PushBack) {
  auto stream = test::streamOf("ab");
  EXPECT_EQ(stream->get(), 'a');
  stream->unget('a');
  EXPECT_EQ(stream->get(), 'a');
  stream->unget(SourceStream::kEnd);  // ignored
  EXPECT_EQ(stream->get(), 'b');
  EXPECT_EQ(stream->get(), SourceStream::kEnd);
  stream->unget('z');  // a byte pushed back after the end is still delivered
  EXPECT_EQ(stream->get(), 'z');
  EXPECT_EQ(stream->get(), SourceStream::kEnd);
}

// Peeked bytes come first, with the same treatment, and a CR at their end
// meets an LF that is still in the descriptor.
TEST(SourceStream, PreloadedBytesComeFirst) {
  Pipe pipe;
  pipe.write("\ncd\r\n");
  pipe.closeWriter();
  SourceStream stream(pipe.fds[0], false);
  const std::string peek = "a\r\nb\r";
  stream.preload(reinterpret_cast<const std::uint8_t*>(peek.data()), peek.size());
  EXPECT_EQ(drain(stream), "a\nb\ncd\n");
}

// Whether text follows the byte 26 that ended the input: in the buffer, or
// in the file after a buffer that ends with the Ctrl-Z. Trailing Ctrl-Z
// bytes (a file padded with them) are no text.
TEST(SourceStream, TextAfterCtrlZ) {
  struct Case {
    const char* name;
    std::string input;
    bool textAfter;
  };
  constexpr std::size_t kBuffer = 1 << 16;
  const std::vector<Case> cases = {
      {"text after it", "ab\x1A" "cd", true},
      {"first byte", "\x1A" "cd", true},
      {"a line end after it", "ab\x1A\r\n", true},
      {"last byte", "ab\x1A", false},
      {"padding of Ctrl-Z", "ab\x1A\x1A\x1A\x1A", false},
      {"no Ctrl-Z", "ab\ncd", false},
      {"the buffer's last byte, text in the next read", std::string(kBuffer - 1, 'x') + "\x1A" "rest", true},
      {"the buffer's last byte, padding after it", std::string(kBuffer - 1, 'x') + "\x1A\x1A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = test::streamOf(c.input);
    drain(*stream);
    EXPECT_EQ(stream->textAfterCtrlZ(), c.textAfter);
  }
}

// A pipe is looked at only for what it holds already: the writer may go on
// writing for as long as it likes, the run does not wait for it.
TEST(SourceStream, TextAfterCtrlZInAPipeIsNotWaitedFor) {
  {
    Pipe pipe;
    pipe.write("ab\x1A");
    SourceStream stream(pipe.fds[0], false);
    EXPECT_EQ(drain(stream), "ab");
    EXPECT_FALSE(stream.textAfterCtrlZ()) << "nothing written after it yet, the writer still there";
  }
  {
    Pipe pipe;
    pipe.write("ab\x1A");
    SourceStream stream(pipe.fds[0], false);
    EXPECT_EQ(drain(stream), "ab");
    pipe.write("more");
    EXPECT_TRUE(stream.textAfterCtrlZ());
  }
}

TEST(SourceStream, OpenRefusesDirectoriesAndMissingFiles) {
  test::TempDir dir;
  EXPECT_TRUE(SourceStream::open(dir.path().c_str()) == nullptr);
  EXPECT_TRUE(SourceStream::open((dir.path() + "/missing.txt").c_str()) == nullptr);
  const std::string path = dir.write("a.txt", "one\r\ntwo\x1A" "three");
  auto stream = SourceStream::open(path.c_str());
  ASSERT_TRUE(stream != nullptr);
  EXPECT_EQ(drain(*stream), "one\ntwo");
}

// A read that fails ends the input where it failed: everything before it
// is delivered (across the buffer's 64 KiB too), the failure is kept, and
// the descriptor is not read again. The end of the input is no failure.
TEST(SourceStream, AFailedReadEndsTheInputAndIsKept) {
  const std::string longText = std::string((1 << 16) + 10, 'x') + "\r\ny";
  for (const std::string& bytes : {"one\r\ntwo"s, longText, ""s}) {
    test::FailingReads source(bytes);
    SourceStream stream(source.fd(), false);
    std::string expected = bytes;
    if (const auto cr = expected.find('\r'); cr != std::string::npos) expected.erase(cr, 1);
    EXPECT_EQ(drain(stream), expected);
    EXPECT_EQ(stream.readError(), EIO);
  }
  auto whole = test::streamOf("one\n");
  EXPECT_EQ(drain(*whole), "one\n");
  EXPECT_EQ(whole->readError(), 0);
}

TEST(SourceStream, AFailedReadEndsTheStart) {
  test::FailingReads source("abc");
  SourceStream stream(source.fd(), false);
  const std::uint8_t* bytes = nullptr;
  bool whole = false;
  ASSERT_EQ(stream.fillStart(&bytes, &whole), 3u);
  EXPECT_TRUE(whole);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "abc");
  EXPECT_EQ(stream.readError(), EIO);
  EXPECT_EQ(drain(stream), "abc");
}

// A directory given as a descriptor (standard input, say) opens; its first read fails.
TEST(SourceStream, ADirectoryFailsItsFirstRead) {
  test::TempDir dir;
  SourceStream stream(::open(dir.path().c_str(), O_RDONLY | O_CLOEXEC), true);
  EXPECT_EQ(drain(stream), "");
  EXPECT_EQ(stream.readError(), EISDIR);
}

}  // namespace
}  // namespace tavox
