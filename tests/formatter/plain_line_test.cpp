// Plain lines taken in one pass from the source's buffer: what one line
// writes or leaves alone, the batches and their numbers, the look-ahead's
// count, and the whole document against the display line reader's.
#include "formatter/plain_line.h"
#include "postscript/plain_lines.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "formatter/formatter.h"
#include "support/test_support.h"

namespace tavox {
namespace {

// Enough plain bytes after a case that the buffer holds more than its line.
const std::string kFollowing = std::string(100, 'z') + "\n";

// A stream over `bytes` with as much of them in its buffer as it holds, as
// the page loop finds it once the first line of a source is read.
std::unique_ptr<SourceStream> bufferedStreamOf(const std::string& bytes) {
  auto stream = test::streamOf(bytes);
  const std::uint8_t* start = nullptr;
  bool whole = false;
  stream->fillStart(&start, &whole);
  return stream;
}

struct LineCase {
  const char* name;
  std::string line;
  int width;
  int tabWidth;
  std::optional<std::string> written;  // none: not plain, nothing written or taken
};

TEST(PlainLine, WritesTheTextPartOrLeavesTheLineAlone) {
  const std::string x79(79, 'x');
  const std::vector<LineCase> cases = {
      {"escapes", "int f(x) { return a\\b; }\n", 80, 8, "(int f\\(x\\) { return a\\\\b; }) show\n"},
      {"leading tab", "\tx\n", 80, 8, "(        x) show\n"},
      {"tab of three", "ab\tc\td\n", 80, 3, "(ab c  d) show\n"},
      {"tab of one", "a\tb\n", 80, 1, "(a b) show\n"},
      {"tab of twenty", "\tz\n", 80, 20, "(                    z) show\n"},
      {"tab of five", "abcdefg\th\n", 80, 5, "(abcdefg   h) show\n"},
      {"trailing blanks and tab", "text   \t\n", 80, 8, "(text) show\n"},
      {"blanks only", "   \t \n", 80, 8, "\n"},
      {"empty", "\n", 80, 8, "\n"},
      {"CR LF", "x(\r\n", 80, 8, "(x\\() show\n"},
      {"one short of the width", x79 + "\n", 80, 8, "(" + x79 + ") show\n"},
      {"lone CR", "x\ry\n", 80, 8, std::nullopt},
      {"form feed", "a\fb\n", 80, 8, std::nullopt},
      {"UTF-8", "caf\xc3\xa9\n", 80, 8, std::nullopt},
      {"Shift-JIS", "\x82\xa0\n", 80, 8, std::nullopt},
      {"NUL", std::string("a\0b\n", 4), 80, 8, std::nullopt},
      {"escape sequence", "\x1b$B0!\n", 80, 8, std::nullopt},
      {"DEL", "a\x7f\n", 80, 8, std::nullopt},
      {"Ctrl-Z", "a\x1a\n", 80, 8, std::nullopt},
      {"the width", std::string(80, 'x') + "\n", 80, 8, std::nullopt},
      {"escapes past the width", std::string(60, '(') + "\n", 60, 8, std::nullopt},
      {"tab to the width", std::string(72, 'x') + "\t\n", 80, 8, std::nullopt},
      {"tab past the width", std::string(75, 'x') + "\tx\n", 80, 8, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = bufferedStreamOf(c.line + kFollowing);
    test::StringDocument document;
    bool plain;
    {
      DocumentSink doc(document);
      plain = writePlainLine(*stream, doc, {c.width, c.tabWidth});
    }
    EXPECT_EQ(plain, c.written.has_value());
    EXPECT_EQ(document.text, c.written.value_or(""));
    // A plain line is taken with its end and nothing more; any other is left whole.
    EXPECT_EQ(stream->get(), plain ? 'z' : static_cast<unsigned char>(c.line[0]));
  }
}

TEST(PlainLine, LeavesALineThatMayGoOnPastTheBufferToTheReader) {
  // Near the end of what was read the line may not be whole yet.
  auto stream = bufferedStreamOf("short line\n");
  test::StringDocument document;
  {
    DocumentSink doc(document);
    EXPECT_FALSE(writePlainLine(*stream, doc, {80, 8}));
  }
  EXPECT_EQ(document.text, "");
  EXPECT_EQ(stream->get(), 's');
}

TEST(PlainLine, BatchNumbersEachLineAndStopsBeforeOneThatIsNotPlain) {
  auto stream = bufferedStreamOf("one\n\ttwo (2)\n\n\x82\xa0\n" + kFollowing);
  LinePrefix numbers;
  test::StringDocument document;
  {
    DocumentSink doc(document);
    EXPECT_EQ(writePlainLines(*stream, doc, {80, 8}, &numbers, 10).sourceLines, 3);
  }
  EXPECT_EQ(document.text,
            "NextLine (   1 ) show (one) show\n"
            "NextLine (   2 ) show (        two \\(2\\)) show\n"
            "NextLine (   3 ) show \n");
  EXPECT_EQ(stream->get(), 0x82);
  // The line turned down took no number.
  EXPECT_EQ(numbers.length(), 22);
  test::StringDocument next;
  {
    DocumentSink doc(next);
    numbers.increment();
    numbers.write(doc);
  }
  EXPECT_EQ(next.text, "NextLine (   4 ) show ");
}

TEST(PlainLine, BatchStopsAtItsCountAndWidensTheNumberField) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += "l\n";
  auto stream = bufferedStreamOf(text + kFollowing);
  LinePrefix numbers;
  for (int i = 0; i < 9998; ++i) numbers.increment();
  test::StringDocument document;
  {
    DocumentSink doc(document);
    EXPECT_EQ(writePlainLines(*stream, doc, {80, 8}, &numbers, 3).sourceLines, 3);
    EXPECT_EQ(writePlainLines(*stream, doc, {80, 8}, nullptr, 1).sourceLines, 1);
  }
  EXPECT_EQ(document.text,
            "NextLine (9999 ) show (l) show\n"
            "NextLine (10000 ) show (l) show\n"
            "NextLine (10001 ) show (l) show\n"
            "NextLine (l) show\n");
}

struct WrapCase {
  const char* name;
  std::string lines;
  int width;
  int budget;
  int displayLines;  // 0: the batch stops before the first line
  std::string written;
};

TEST(PlainLine, BatchCutsWideLinesAsTheReaderDoes) {
  const std::vector<WrapCase> cases = {
      {"one column over", "abcdefghijk\n", 10, 5, 2,
       "NextLine (   1 ) show (abcdefghij) show\nNextLine (     ) show (k) show\n"},
      // The line end right at the width leaves an empty continuation, not shown.
      {"to the width exactly", "abcdefghij\nz\n", 10, 5, 2,
       "NextLine (   1 ) show (abcdefghij) show\nNextLine (   2 ) show (z) show\n"},
      // A tab's blanks go on into the next line, and tab stops count from each line's start.
      {"tab across the width", "abcdefgh\tx\ty\n", 10, 5, 2,
       "NextLine (   1 ) show (abcdefgh) show\nNextLine (     ) show (      x y) show\n"},
      {"escapes across the width", "((((((((((((\n", 10, 5, 2,
       "NextLine (   1 ) show (\\(\\(\\(\\(\\(\\(\\(\\(\\(\\() show\nNextLine (     ) show (\\(\\() show\n"},
      {"blanks across the width", "abcdefgh        xy\n", 10, 5, 2,
       "NextLine (   1 ) show (abcdefgh) show\nNextLine (     ) show (      xy) show\n"},
      {"three lines over a budget of two", std::string(25, 'w') + "\n", 10, 2, 0, ""},
      {"not plain after the width", "abcdefghijkl\xc3\xa9\n", 10, 5, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = bufferedStreamOf(c.lines + kFollowing);
    LinePrefix numbers;
    test::StringDocument document;
    PlainLines done;
    {
      DocumentSink doc(document);
      done = writePlainLines(*stream, doc, {c.width, 8}, &numbers, c.budget);
    }
    EXPECT_EQ(done.displayLines, c.displayLines);
    EXPECT_EQ(document.text, c.written);
    EXPECT_EQ(stream->get(), done.displayLines > 0 ? 'z' : static_cast<unsigned char>(c.lines[0]));
  }
}

TEST(PlainLine, CountsLineEndsAheadWithoutReadingThem) {
  // Blocks of sixteen and the bytes after the last whole block alike.
  const std::string lines = "a\n(b)\r\n\tc\n" + std::string(30, 'w') + "\n\n";
  for (const std::string& after : {std::string("d\xff\n"), std::string("d\x1a\n"), std::string("d\x0c\n")}) {
    auto stream = bufferedStreamOf(lines + after + kFollowing);
    EXPECT_EQ(plainLineEnds(*stream, 10), 5);
    EXPECT_EQ(plainLineEnds(*stream, 3), 3);
    EXPECT_EQ(stream->get(), 'a');
  }
  auto plain = bufferedStreamOf(lines);
  EXPECT_EQ(plainLineEnds(*plain, 10), 5);
}

// Standard input delivered in pieces of at most `piece` bytes, each sent
// only when the one before has been read, as a slow pipe or a terminal
// delivers its input: no read can return more than one piece.
test::FormatterOutput runOnPieces(const std::vector<std::string>& args, const std::string& input,
                                  std::size_t piece) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size(); at += piece) {
      const std::size_t n = std::min(piece, input.size() - at);
      if (::send(ends[1], input.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
      // Bytes sent and not yet read by the other end.
      for (int unread = 1; ::ioctl(ends[1], SIOCOUTQ, &unread) == 0 && unread > 0;) std::this_thread::yield();
    }
    ::close(ends[1]);
  });
  test::StringDocument document;
  test::StringMessages messages;
  FormatterHost host{document, messages, ends[0], [] { return test::kPinnedTime; }};
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  const FormatterResult result = formatterMain(static_cast<int>(argv.size()), argv.data(), host);
  ::close(ends[0]);
  writer.join();
  return {document.text, messages.text, result};
}

// Source-like text with everything that decides between the two paths:
// tabs, escapes, blank lines, lines at and past the width, CR LF, a lone
// CR, form feeds, control bytes, Japanese, trailing blanks; lines crossing
// every boundary of the pieces and the buffer.
std::string mixedListing() {
  static const std::vector<std::string> kLines = {
      "#include <stdio.h>",
      "int main(int argc, char** argv) {",
      "\tprintf(\"%d\\n\", argc);",
      "\t\tif (x) { y(); }   ",
      "",
      "\t",
      std::string(79, 'w'),
      std::string(80, 'v'),
      std::string(81, 'u'),
      std::string(200, '('),
      std::string(72, 'a') + "\tafter the tab",
      "carriage\r",
      "lone\rcarriage",
      "form\ffeed",
      "\f",
      "bell\x07 and del\x7f",
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e and ASCII",
      "tail blanks      ",
      "}",
  };
  // Tabs that cross each page width, and lines that fill it to the end.
  std::vector<std::string> lines = kLines;
  for (int width : {80, 100, 120, 180}) {
    for (int before = width - 9; before <= width; ++before) lines.push_back(std::string(before, 'x') + "\ttail");
    lines.push_back(std::string(width, 'f'));
    lines.push_back(std::string(2 * width, 'g'));
  }
  std::string text;
  for (int round = 0; round < 30; ++round) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[(i * 7 + static_cast<std::size_t>(round)) % lines.size()];
      text += round % 5 == 0 ? "\r\n" : "\n";
    }
  }
  return text;
}

TEST(PlainLine, DocumentsAreTheSameHoweverTheInputArrives) {
  // Pieces under 64 bytes leave every line to the display line reader: the
  // one-pass path never sees a line whole in the buffer with room after it.
  const std::string input = mixedListing();
  const std::vector<std::vector<std::string>> optionSets = {
      {"tavox", "-c80", "-utf8"}, {"tavox", "-c120", "-nl"}, {"tavox", "-c80", "-t3", "-y2"},
      {"tavox", "-c80", "-l"},    {"tavox", "-c2", "-k"},    {"tavox", "-y1", "-t1", "-space"},
  };
  for (const auto& options : optionSets) {
    SCOPED_TRACE(options[1]);
    const test::FormatterOutput reference = runOnPieces(options, input, 40);
    ASSERT_NE(reference.document.find("%%Trailer"), std::string::npos);
    for (std::size_t piece : {63u, 64u, 100u, 4096u, 65536u}) {
      SCOPED_TRACE(piece);
      const test::FormatterOutput out = runOnPieces(options, input, piece);
      EXPECT_EQ(out.document, reference.document);
      EXPECT_EQ(out.messages, reference.messages);
    }
  }
}

}  // namespace
}  // namespace tavox
