// The committed fuzz corpora, replayed through the fuzz targets' own entry
// code: every input must run to its end and leave a whole document. Under
// the sanitizer build this also replays them for reads past buffers and
// undefined behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "support/test_support.h"

namespace tavox::fuzz {
namespace {

// The error_code overload turns a missing directory into an empty list instead of an exception.
// That matters because the list is read while the parameterised suites are set up, outside any
// test body. BothCorporaAreThere is what then reports the loss.
std::vector<std::string> corpusFiles(const std::string& kind) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TAVOX_FUZZ_CORPUS_DIR) + "/" + kind, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  // Directory order is unspecified. Sorting keeps each file's index, and so the test name built
  // from it, the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and no two alike. A
// file "a-b" at index 3 becomes "a_b_3"; the index keeps it apart from "a.b", which turns into the
// same letters.
std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).filename().string();
  for (char& c : name) {
    // Without the cast, a negative char would be undefined behaviour in isalnum.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + std::to_string(info.index);
}

// A view, not a copy: the string must stay alive and unchanged while the pointer is in use.
const std::uint8_t* bytesOf(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Expects text of at least two characters ending in a newline. The search starts one before that
// newline, so "a\nb\n" finds index 1 and keeps "a\n". For a single line rfind gives npos, and
// adding 1 wraps to 0, which leaves an empty string.
std::string withoutLastLine(const std::string& text) {
  std::size_t end = text.rfind('\n', text.size() - 2);
  return text.substr(0, end + 1);
}

// Guards the two suites below, which would otherwise have few or no inputs to replay and nothing
// to fail on.
TEST(FuzzCorpus, BothCorporaAreThere) {
  EXPECT_GE(corpusFiles("format").size(), 20u);
  EXPECT_GE(corpusFiles("xbm").size(), 10u);
}

class FormatCorpus : public testing::TestWithParam<std::string> {};

TEST_P(FormatCorpus, RunsToAWholeDocument) {
  // The corpus file is raw bytes, so its size is passed along with the pointer; a NUL in it does
  // not end the input.
  const std::string input = test::readFile(GetParam());
  const RunRecord record = runFormatInput(bytesOf(input), input.size());
  EXPECT_EQ(documentProblem(record), "") << "messages:\n" << record.messages;
}

INSTANTIATE_TEST_SUITE_P(Files, FormatCorpus, testing::ValuesIn(corpusFiles("format")), testName);

class XbmCorpus : public testing::TestWithParam<std::string> {};

TEST_P(XbmCorpus, RunsToAWholeDocumentWithTheDeclaredImage) {
  const std::string input = test::readFile(GetParam());
  const std::vector<RunRecord> records = runXbmInput(bytesOf(input), input.size());
  // Checked before the loop, because a loop over no records would pass without testing anything.
  ASSERT_EQ(records.size(), 2u);
  for (const RunRecord& record : records) {
    EXPECT_EQ(documentProblem(record), "") << "messages:\n" << record.messages;
    EXPECT_EQ(bitmapProblem(record), "") << "messages:\n" << record.messages;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, XbmCorpus, testing::ValuesIn(corpusFiles("xbm")), testName);

// The entry itself: the option bytes mean what the corpus files were made for.
TEST(FuzzEntry, OptionBytesPickTheOptions) {
  // The first three bytes select the options and the rest becomes standard input.
  const std::string input = std::string("\x98\x5e\xa3", 3) + "text\n";
  const RunRecord record = describeFormatInput(bytesOf(input), input.size());
  const std::vector<std::string> expected = {"tavox", "-y2", "-utf8", "-k-2", "-l", "-nl", "-m", "-t3",
                                             "-ps", "-page3"};
  EXPECT_EQ(record.arguments, expected);
  EXPECT_EQ(record.standardInput, "text\n");
  EXPECT_FALSE(record.passThroughPossible);
}

TEST(FuzzEntry, ShortInputsTakeTheDefaultsAndAFileArgument) {
  // One byte where three option bytes are expected: the run still gets an argument list, with an
  // empty file argument, and no text.
  const std::string input = "\x09";
  const RunRecord record = describeFormatInput(bytesOf(input), input.size());
  const std::vector<std::string> expected = {"tavox", ""};
  EXPECT_EQ(record.arguments, expected);
  EXPECT_EQ(record.standardInput, "");
}

TEST(FuzzEntry, TheTextCanBeANamedFileGivenTwice) {
  // The length 3 is needed because a string built from the bare literal would stop at its first
  // NUL.
  const std::string input = std::string("\x65\x00\x00", 3) + "named (source)\n";
  const RunRecord record = runFormatInput(bytesOf(input), input.size());
  ASSERT_EQ(record.arguments.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(record.arguments.begin() + 1, record.arguments.begin() + 5),
            (std::vector<std::string>{"-c2", "-f3", "-d9", "-nt"}));
  // The argument must no longer be the placeholder kNamedSource but some other, non-empty name,
  // the same both times.
  EXPECT_NE(record.arguments[5], kNamedSource);
  EXPECT_FALSE(record.arguments[5].empty());
  EXPECT_EQ(record.arguments[5], record.arguments[6]);
  const std::string shown = "(named \\(source\\)) show\n";
  const std::size_t first = record.document.find(shown);
  ASSERT_NE(first, std::string::npos);
  // Searching from first + 1 demands a second occurrence, one for each time the file is named.
  EXPECT_NE(record.document.find(shown, first + 1), std::string::npos);
  EXPECT_EQ(record.messages.find("open error"), std::string::npos) << record.messages;
  EXPECT_EQ(documentProblem(record), "");
}

TEST(FuzzEntry, TheFormattedTextReachesTheDocument) {
  // The text is a literal of its own because the f of "fuzz" is a hexadecimal digit and would be
  // taken into a preceding \x00 escape.
  const std::string input = std::string("\x00\x00\x00", 3) + "fuzz (entry)\n";
  const RunRecord record = runFormatInput(bytesOf(input), input.size());
  EXPECT_NE(record.document.find("(fuzz \\(entry\\)) show\n"), std::string::npos);
  EXPECT_EQ(documentProblem(record), "");
}

TEST(FuzzEntry, ACutDocumentIsAProblem) {
  const std::string input = std::string("\x00\x00\x00", 3) + "line\n";
  RunRecord record = runFormatInput(bytesOf(input), input.size());
  // The untouched document has to pass first; otherwise the problem found after the cut could have
  // been there all along.
  ASSERT_EQ(documentProblem(record), "");
  record.document = withoutLastLine(record.document);
  EXPECT_NE(documentProblem(record), "");
}

TEST(FuzzEntry, PassedThroughPostScriptMustArriveUnchanged) {
  const std::string input = std::string("\x10\x00\x00", 3) + "%!PS\nshowpage\n";
  RunRecord record = runFormatInput(bytesOf(input), input.size());
  EXPECT_EQ(record.document, "%!PS\nshowpage\n");
  EXPECT_EQ(documentProblem(record), "");
  // Dropping just the final newline must be noticed, so the comparison has to be exact to the
  // byte.
  record.document.pop_back();
  EXPECT_NE(documentProblem(record), "");
}

TEST(FuzzEntry, ALogoMissingARowIsAProblem) {
  const std::string xbm = "#define w 8\n#define h 2\n{ 0x01, 0x80 };\n";
  std::vector<RunRecord> records = runXbmInput(bytesOf(xbm), xbm.size());
  // A reference, so the erase below changes the very record that bitmapProblem looks at again.
  RunRecord& record = records.at(0);
  ASSERT_EQ(bitmapProblem(record), "");
  const std::size_t row = record.document.find("\tfe\n");
  ASSERT_NE(row, std::string::npos);
  // Four characters are one whole row: tab, two hexadecimal digits for the 8 pixels, newline. One
  // of the two declared rows is then missing.
  record.document.erase(row, 4);
  EXPECT_NE(bitmapProblem(record), "");
}

TEST(FuzzEntry, ARefusedLogoIsNotPainted) {
  // Width 8 and height 3 call for three bytes, but only one is given. The refusal has to be
  // reported in the messages, and bitmapProblem accepts a document without the image in that case.
  const std::string xbm = "#define w 8\n#define h 3\n{ 0x01 };\n";
  const std::vector<RunRecord> records = runXbmInput(bytesOf(xbm), xbm.size());
  for (const RunRecord& record : records) {
    EXPECT_NE(record.messages.find("is not bitmapfile."), std::string::npos);
    EXPECT_EQ(record.document.find("/OutBitmap"), std::string::npos);
    EXPECT_EQ(bitmapProblem(record), "");
  }
}

}  // namespace
}  // namespace tavox::fuzz
