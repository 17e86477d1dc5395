// The system layer, on whichever system the tests run (Linux, or Windows
// under Wine): what the formatter relies on from it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/system.h"
#include "support/test_support.h"

namespace tavox {
namespace {

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (std::ptrdiff_t n; (n = system::readSome(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

TEST(System, OpensAFileByItsUtf8NameAndReadsItsBytes) {
  test::TempDir dir;
  const std::string bytes = "line\r\nzwei\n\x1a\x93\xFA";
  for (const std::string name : {"plain.txt", "日本語のファイル.txt", "①②.txt"}) {
    const std::string path = dir.write(name, bytes, test::kPinnedTime);
    const int fd = system::openForReading(path.c_str());
    ASSERT_GE(fd, 0) << name;
    EXPECT_EQ(readAll(fd), bytes) << name;  // binary: no CR LF or Ctrl-Z taken away
    std::time_t modified = 0;
    EXPECT_TRUE(system::modificationTime(fd, &modified));
    EXPECT_EQ(modified, test::kPinnedTime) << name;
    system::closeDescriptor(fd);
  }
}

TEST(System, RefusesADirectoryAndAMissingFile) {
  test::TempDir dir;
  EXPECT_EQ(system::openForReading(dir.path().c_str()), -1);
  errno = 0;
  EXPECT_EQ(system::openForReading((dir.path() + "/missing.txt").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(System, AnonymousTemporaryFileGivesBackWhatWasWritten) {
  const int fd = system::openAnonymousTemporaryFile();
  ASSERT_GE(fd, 0);
  std::string bytes;
  for (int i = 0; i < 30000; ++i) bytes += std::to_string(i) + (i % 7 == 0 ? "\n" : "\r\n");
  EXPECT_TRUE(system::writeAll(fd, bytes.data(), bytes.size()));
  ASSERT_TRUE(system::rewind(fd));
  EXPECT_EQ(readAll(fd), bytes);
  system::closeDescriptor(fd);
}

TEST(System, ErrorsInTheSystemsWords) {
  EXPECT_EQ(system::errorText(ENOENT), "No such file or directory");
  EXPECT_EQ(system::errorText(ENOSPC), "No space left on device");
  EXPECT_EQ(system::errorText(EPIPE), "Broken pipe");
  EXPECT_EQ(system::errorText(ECANCELED), "Operation canceled");
}

// The tests run with TZ=UTC.
TEST(System, LocalTimeFollowsTheTimeZone) {
  std::tm parts{};
  ASSERT_TRUE(system::localTime(test::kPinnedTime, &parts));
  EXPECT_EQ(parts.tm_year + 1900, 2001);
  EXPECT_EQ(parts.tm_mon, 5);
  EXPECT_EQ(parts.tm_mday, 10);
  EXPECT_EQ(parts.tm_hour, 9);
  EXPECT_EQ(parts.tm_min, 30);
  EXPECT_EQ(parts.tm_wday, 0);
}

}  // namespace
}  // namespace tavox
