// The base layer's small pieces: the leading-number parse, the UTF-8-safe
// cut, the descriptor write loop and the file-name part of a path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/descriptor_write.h"
#include "base/file_name.h"
#include "base/leading_number.h"
#include "base/utf8_cut.h"

namespace tavox {
namespace {

TEST(LeadingInt, ReadsWhatStartsTheText) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"12", 12}, {"  7x", 7}, {"\t\n+4", 4}, {"-3", -3}, {"", 0}, {"x1", 0}, {"- 1", 0},
      {"99999999999999999999", 2147483647}, {"-99999999999999999999", -2147483647 - 1}};
  for (const auto& [text, value] : cases) EXPECT_EQ(leadingInt(text), value) << text;
}

TEST(Utf8Cut, NeverSplitsACharacter) {
  const std::string e = "\xc3\xa9";          // é, two bytes
  const std::string ka = "\xe3\x81\x8b";     // か, three bytes
  const std::string emoji = "\xf0\x9f\x98\x80";  // four bytes
  struct Case {
    std::string text;
    std::size_t limit;
    std::size_t cut;
  };
  const std::vector<Case> cases = {
      {"abc", 5, 3},                       // shorter than the limit: whole
      {"abcdef", 3, 3},                    // ASCII: at the limit
      {"ab" + e, 3, 2},                    // inside é: before it
      {"ab" + e, 4, 4},                    // é fits
      {"a" + ka + "b", 2, 1},              // inside か, one byte in
      {"a" + ka + "b", 3, 1},              // two bytes in
      {"a" + ka + "b", 4, 4},              // か fits
      {"a" + emoji, 4, 1},                 // three bytes into the widest character
      {std::string(6, '\x80'), 5, 5},      // no first byte within reach: at the limit
      {"", 0, 0},
      {ka, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8CutPoint(c.text, c.limit), c.cut) << c.text << " / " << c.limit;
}

TEST(DescriptorWrite, DeliversEverythingOrSaysItFailed) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // More than a pipe holds at once, read back on the other side.
  const std::string text(200000, 'x');
  std::string received;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    ::_exit(writeAll(ends[1], text.data(), text.size()) ? 0 : 1);
  }
  ::close(ends[1]);
  char buffer[65536];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(received, text);

  EXPECT_FALSE(writeAll(-1, "x", 1));
  const int readOnly = ::open("/dev/null", O_RDONLY);
  EXPECT_FALSE(writeAll(readOnly, "x", 1));
  ::close(readOnly);
  EXPECT_TRUE(writeAll(-1, "", 0));  // nothing to write is no failure
}

TEST(DisplayName, DropsDriveAndDirectory) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\docs\\a.txt", "a.txt"}, {"src/x.c", "x.c"}, {"b:notes", "notes"},
      {"plain", "plain"}, {"/abs/dir/", ""}, {"", ""}};
  for (const auto& [path, name] : cases) EXPECT_EQ(displayName(path), name) << path;
}

}  // namespace
}  // namespace tavox
