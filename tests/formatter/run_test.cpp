// The run sequence: files in order, counts and totals, standard input, bad
// input, and runs that must not see each other.
#include <fcntl.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formatter/formatter.h"
#include "support/test_support.h"

namespace tavox {
namespace {

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "l" + std::to_string(i) + "\n";
  return text;
}

// The size check comes first because the subtraction is unsigned: for a document shorter than the
// tail it would wrap round and compare would throw.
bool endsWithTrailer(const std::string& document) {
  const std::string tail = "original_state restore\n";
  return document.size() >= tail.size() &&
         document.compare(document.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Run, CountsAndTotals) {
  test::TempDir dir;
  std::string a = dir.write("a.txt", numbered(250), test::kPinnedTime);      // 3 pages of 120x100
  std::string b = dir.write("b.txt", numbered(150), test::kPinnedTime);      // 2 pages
  // Eight characters against seven in the next name: the count is set off by one tab from eight
  // characters on and by two below that, so the counts line up at tab stops of eight.
  std::string eight = dir.write("abcd.txt", numbered(1), test::kPinnedTime);
  std::string seven = dir.write("abc.txt", numbered(1), test::kPinnedTime);
  std::string missing = dir.path() + "/missing.txt";
  struct Case {
    std::vector<std::string> files;
    std::string messages;
  };
  // One named file gets no total line, even when it fails to open. A file that fails between two
  // others leaves the order of messages and the total of the rest unchanged, and a directory is
  // reported like a missing file.
  const std::vector<Case> cases = {
      {{a, b}, "a.txt\t\t3 page\nb.txt\t\t2 page\nTotal 5 page.\n"},
      {{a}, "a.txt\t\t3 page\n"},
      {{eight, seven}, "abcd.txt\t1 page\nabc.txt\t\t1 page\nTotal 2 page.\n"},
      {{a, missing, b},
       "a.txt\t\t3 page\ntavox : " + missing + " open error.\nb.txt\t\t2 page\nTotal 5 page.\n"},
      // The last file printed nothing: the total is still reported.
      {{b, missing}, "b.txt\t\t2 page\ntavox : " + missing + " open error.\nTotal 2 page.\n"},
      {{dir.path()}, "tavox : " + dir.path() + " open error.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"tavox"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    auto out = test::runFormatter(args);
    EXPECT_EQ(out.messages, c.messages);
    bool allOpened = c.messages.find("open error") == std::string::npos;
    // One file that fails to open is enough to change the result, even when the others were
    // printed.
    EXPECT_EQ(out.result, allOpened ? FormatterResult::complete : FormatterResult::fileNotFormatted);
  }
}

TEST(Run, NothingOpensMeansNoDocument) {
  auto out = test::runFormatter({"tavox", "/nonexistent/x.txt"});
  // Not even the prologue is written, unlike for an empty file that opens.
  EXPECT_EQ(out.document, "");
  EXPECT_EQ(out.messages, "tavox : /nonexistent/x.txt open error.\n");
}

TEST(Run, EmptyFileGivesPrologueAndTrailer) {
  test::TempDir dir;
  std::string empty = dir.write("e.txt", "", test::kPinnedTime);
  auto out = test::runFormatter({"tavox", empty});
  // The trailer follows the prologue directly, with a page count of 0 and no page between them.
  EXPECT_NE(out.document.find("/Times-Bold-Straight /Times-Bold StraightQuotes\n"
                              "%%Trailer\n%%Pages: 0\noriginal_state restore\n"),
            std::string::npos);
  EXPECT_EQ(out.messages, "");
}

TEST(Run, OnePrologueForManyFiles) {
  test::TempDir dir;
  std::string a = dir.write("a.txt", "x\n", test::kPinnedTime);
  std::string b = dir.write("b.txt", "y\n", test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-c100", a, b});
  EXPECT_EQ(out.document.find("%!PS-Adobe-1.0"), 0u);
  // Searching from position 1 passes over the header just found at 0, so a second prologue
  // anywhere would be seen.
  EXPECT_EQ(out.document.find("%!PS-Adobe-1.0", 1), std::string::npos);
  EXPECT_NE(out.document.find("/lineCount 99 def\n"), std::string::npos);
  // Page numbers in the document run on across files: the first page of b.txt is page 2.
  EXPECT_NE(out.document.find("%%Page: 2 2\n"), std::string::npos);
}

TEST(Run, TwoRunsInOneProcessStartFromDefaults) {
  test::TempDir dir;
  std::string a = dir.write("a.txt", "Hello\n", test::kPinnedTime);
  auto first = test::runFormatter({"tavox", a});
  // Changes layout, line numbers, input code, tab width and page number in one run. Any of these
  // left behind in shared state would make the third run's document differ from the first.
  test::runFormatter({"tavox", "-y2", "-nl", "-nh", "-euc", "-t4", "-page7", a, a, a});
  auto again = test::runFormatter({"tavox", a});
  EXPECT_EQ(first.document, again.document);
  EXPECT_EQ(first.messages, again.messages);
}

TEST(StandardInput, FormatsText) {
  auto out = test::runFormatter({"tavox", "-c80"}, "from stdin\n");
  EXPECT_NE(out.document.find("NextLine (   1 ) show (from stdin) show\n"), std::string::npos);
  EXPECT_NE(out.document.find("200 uppos moveto () show\n"), std::string::npos);
  EXPECT_TRUE(endsWithTrailer(out.document));
  // Standard input read without a file argument has no count line of its own, only the total.
  EXPECT_EQ(out.messages, "Total 1 page.\n");
}

TEST(StandardInput, PostScriptIsCopiedUnchanged) {
  // "%!" and "%%" both mark PostScript. The explicit length of 16 keeps the NUL and the 0xFF,
  // which follow 14 characters of text; without it the string would end at the NUL.
  const std::vector<std::string> inputs = {"%!PS\r\n1 2 add\r\n\x1a\x00tail",
                                           std::string("%%BoundingBox\n\x00\xff", 16)};
  for (const auto& input : inputs) {
    // No text-mode reading applies here: CR LF keeps its CR and the Ctrl-Z byte is copied instead
    // of ending the input. Copied input has no page count, so no message is expected.
    auto out = test::runFormatter({"tavox"}, input);
    EXPECT_EQ(out.document, input);
    EXPECT_EQ(out.messages, "");
  }
  // With -ps the same input is formatted as text, its peeked bytes included.
  auto formatted = test::runFormatter({"tavox", "-ps"}, "%!PS\n");
  EXPECT_NE(formatted.document.find("(%!PS) show\n"), std::string::npos);
  // A single "%" is not PostScript, and is not lost either.
  auto percent = test::runFormatter({"tavox"}, "%x\n");
  EXPECT_NE(percent.document.find("(%x) show\n"), std::string::npos);
}

// A read that fails in the middle of a source: what was read before is
// formatted (or copied) and counted, the failure is said with its reason,
// and the run fails.
TEST(ReadFailure, KeepsWhatWasReadAndFailsTheRun) {
  const std::string error = "tavox: standard input read error: Input/output error\n";
  {
    // The second line has no line end when the read fails, yet it must still be shown and
    // numbered. The error is said before the total.
    test::FailingReads input("first line\nsecond");
    auto out = test::runFormatterOn({"tavox", "-c80"}, input.fd());
    EXPECT_NE(out.document.find("NextLine (   1 ) show (first line) show\n"
                                "NextLine (   2 ) show (second) show\n"),
              std::string::npos);
    EXPECT_TRUE(endsWithTrailer(out.document));
    EXPECT_EQ(out.messages, error + "Total 1 page.\n");
    EXPECT_EQ(out.result, FormatterResult::fileNotFormatted);
  }
  {
    const std::string postscript = "%!PS\n1 2 add\n";
    test::FailingReads input(postscript);
    // The copying path keeps to the same rule: the bytes read before the failure are delivered,
    // and the run still fails.
    auto out = test::runFormatterOn({"tavox"}, input.fd());
    EXPECT_EQ(out.document, postscript);
    EXPECT_EQ(out.messages, error);
    EXPECT_EQ(out.result, FormatterResult::fileNotFormatted);
  }
  // A named file whose first read fails, before another that prints.
  test::TempDir dir;
  const std::string good = dir.write("good.txt", "x\n", test::kPinnedTime);
  // On Linux this file opens, but a read at offset 0 fails because nothing is mapped there, so it
  // reaches the read error and not the open error. No total follows, unlike in CountsAndTotals
  // where the file that fails comes last.
  auto out = test::runFormatter({"tavox", "/proc/self/mem", good});
  EXPECT_EQ(out.messages, "tavox: /proc/self/mem read error: Input/output error\ngood.txt\t1 page\n");
  EXPECT_EQ(out.result, FormatterResult::fileNotFormatted);
}

TEST(StandardInput, TerminalGivesUsage) {
  // A pseudo-terminal stands in for a user's terminal. O_NOCTTY keeps it from becoming the
  // controlling terminal of the test process, and grantpt and unlockpt must succeed before the
  // other side can be opened.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  test::StringDocument document;
  test::StringMessages messages;
  // The master side stays open until the run is over, as closing it would hang up the terminal in
  // use here.
  FormatterHost host{document, messages, terminal};
  const char* vector[] = {"tavox"};
  EXPECT_EQ(formatterMain(1, vector, host), FormatterResult::usage);
  EXPECT_EQ(document.text, "");
  // Only the start of the usage text is compared, so the option list after it can change freely.
  EXPECT_EQ(messages.text.rfind("tavox for Windows95/NT Version 4.06, Jun-07-2001\n", 0), 0u);
  ::close(terminal);
  ::close(master);
}

TEST(StandardInput, EmptyElementAmongFiles) {
  test::TempDir dir;
  std::string a = dir.write("abcdefgh.txt", "x\n", test::kPinnedTime);
  // The empty argument stands for standard input. It gets a count line with an empty name, so two
  // tabs, and counts toward the total.
  auto out = test::runFormatter({"tavox", a, ""}, "y\n");
  EXPECT_EQ(out.messages, "abcdefgh.txt\t1 page\n\t\t1 page\nTotal 2 page.\n");
}

// Text-mode reading: CR LF is a line end, a lone CR is a blank in the line,
// Ctrl-Z ends the input.
TEST(BadInput, LineEndsAndControlBytes) {
  test::TempDir dir;
  struct Case {
    std::string text;
    std::string expectedLines;
  };
  // "\x1a" and "c" are separate literals because c is a hex digit and would be taken into the
  // escape. The lengths 4 and 3 keep the NULs in the data; each NUL reads as a blank, so a line of
  // NULs alone shows no string.
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", "NextLine (   1 ) show (a) show\nNextLine (   2 ) show (b) show\nrestore\n"},
      {"a\rb\n", "NextLine (   1 ) show (a b) show\nrestore\n"},
      {"a\nb\x1a" "c\nd\n", "NextLine (   1 ) show (a) show\nNextLine (   2 ) show (b) show\nrestore\n"},
      {std::string("a\0b\n", 4), "NextLine (   1 ) show (a b) show\nrestore\n"},
      {std::string("\0\0\n", 3), "NextLine (   1 ) show \nrestore\n"},
  };
  for (const auto& c : cases) {
    std::string file = dir.write("f.txt", c.text, test::kPinnedTime);
    auto out = test::runFormatter({"tavox", file});
    // The moveto before the lines and the "restore" after them pin both ends, so an extra or lost
    // display line on the page makes the search fail.
    EXPECT_NE(out.document.find("0 uppos moveto\n" + c.expectedLines), std::string::npos)
        << c.expectedLines;
    EXPECT_TRUE(endsWithTrailer(out.document));
  }
}

TEST(BadInput, HugeLineAndBinaryData) {
  test::TempDir dir;
  std::string huge(1 << 20, 'x');
  std::string binary;
  // 7919 is odd, so each run of 256 bytes holds every byte value once, and the data is the same in
  // each run of the test.
  for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xff));
  for (const std::string* text : {&huge, &binary}) {
    std::string file = dir.write("f.bin", *text, test::kPinnedTime);
    for (const char* code : {"-c120", "-euc"}) {
      auto out = test::runFormatter({"tavox", code, file});
      EXPECT_TRUE(endsWithTrailer(out.document));
      EXPECT_NE(out.messages.find(" page\n"), std::string::npos);
    }
  }
  // 1 MiB of one line wraps into 8739 display lines of 120 columns.
  std::string file = dir.write("huge.txt", huge, test::kPinnedTime);
  auto out = test::runFormatter({"tavox", "-c120", file});
  // 80 pages means that pages run past 100 lines inside the one long source line: 79 pages of 110
  // hold 8690 display lines and the last takes 49. Pages of 100 would give 88.
  EXPECT_EQ(out.messages, "huge.txt\t80 page\n");
}

// A destination that takes `accepted` writes, then fails every one with `error`.
struct FailingDocument : DocumentDestination {
  FailingDocument(int accepted, int error) : accepted(accepted), error(error) {}
  // Returns 0 for success or an errno value. With accepted 2, calls 1 and 2 succeed and call 3
  // fails.
  int write(const char*, std::size_t) override {
    ++calls;
    return calls > accepted ? error : 0;
  }
  int accepted;
  int error;
  // Goes on counting after the first failure, so a write tried after it would show.
  int calls = 0;
};

// The first failed write ends the run: nothing more is formatted or written,
// the host hears of it in the result, and only a closed pipe goes unsaid.
TEST(WriteFailure, EndsTheRunAtTheFirstFailedWrite) {
  test::TempDir dir;
  std::string big = dir.write("big.txt", numbered(20000), test::kPinnedTime);
  std::string small = dir.write("small.txt", numbered(3), test::kPinnedTime);
  struct Case {
    std::vector<std::string> args;
    int accepted;
    int error;
    std::string messages;
  };
  // The big file needs several writes, so an accepted count of 2 fails in the middle of it. In the
  // last case the one accepted write carries the whole small file, and its count is said only once
  // that has been delivered.
  const std::vector<Case> cases = {
      {{"tavox", big, small}, 0, EIO, "tavox: write error: Input/output error\n"},
      {{"tavox", "-m", small, big}, 0, ENOSPC, "tavox: write error: No space left on device\n"},
      {{"tavox", big, small}, 2, EPIPE, ""},
      // The first file is delivered and counted; the second fails.
      {{"tavox", small, big}, 1, EPIPE, "small.txt\t1 page\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    FailingDocument document(c.accepted, c.error);
    test::StringMessages messages;
    // No standard input is given, as every case names its files.
    FormatterHost host{document, messages, -1};
    std::vector<const char*> vector;
    for (const auto& a : c.args) vector.push_back(a.c_str());
    EXPECT_EQ(formatterMain(static_cast<int>(vector.size()), vector.data(), host),
              FormatterResult::writeFailed);
    // The failing write is the last one: no retry, no trailer and no second file after it.
    EXPECT_EQ(document.calls, c.accepted + 1);
    EXPECT_EQ(messages.text, c.messages);
  }
}

TEST(Result, ExitStatuses) {
  // Two results share status 1, so a caller that must tell a failed write from an unformatted file
  // needs the FormatterResult itself.
  EXPECT_EQ(exitStatus(FormatterResult::complete), 0);
  EXPECT_EQ(exitStatus(FormatterResult::fileNotFormatted), 1);
  EXPECT_EQ(exitStatus(FormatterResult::writeFailed), 1);
  EXPECT_EQ(exitStatus(FormatterResult::usage), 2);
}

// The command-line binding: document on standard output, messages on
// standard error.
TEST(CommandLine, Channels) {
  test::TempDir dir;
  std::string a = dir.write("a.txt", "Hello\n", test::kPinnedTime);
  auto result = test::runCommand({TAVOX_BINARY, "-c80", a});
  EXPECT_EQ(result.status, 0);
  // The program must write the same bytes as the formatter run inside the test, which ties the
  // other tests' results to the real command.
  EXPECT_EQ(result.out, test::runFormatter({"tavox", "-c80", a}).document);
  EXPECT_EQ(result.err, "a.txt\t\t1 page\n");
  auto usage = test::runCommand({TAVOX_BINARY, "-x"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  // The rejected option is named first and the usage text follows, all on standard error, so a
  // redirected document stays empty.
  EXPECT_EQ(usage.err.rfind("tavox: option not understood: -x\ntavox for Windows95/NT", 0), 0u);
  auto piped = test::runCommand({TAVOX_BINARY}, "%!PS-Adobe-3.0\r\nshowpage\r\n");
  EXPECT_EQ(piped.out, "%!PS-Adobe-3.0\r\nshowpage\r\n");
}

}  // namespace
}  // namespace tavox
