// Every document the formatter makes, over a grid of inputs, formats and
// options, stays byte for byte what it was: a digest of each document, of
// its messages and the returned status, compared with the list committed
// beside this file (document_digests.txt).
//
// The list is part of the contract, like the golden files. A change that is
// meant to alter documents or messages updates the list in the same commit,
// and the commit message says which cases changed and why:
//
//     TAVOX_UPDATE_GOLDEN=1 build/tests/formatter_tests --gtest_filter='DocumentDigests.*'
//
// then review `git diff tests/formatter/document_digests.txt`: only the
// cases the change means to touch may move. Never regenerate the list to
// get a failing change green.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

// 64-bit FNV-1a: enough to tell any change of bytes, and small to keep.
std::string digest(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// ASCII source text: line lengths from empty to beyond the widest format,
// tabs, the characters PostScript escapes, form feeds, a CR LF line, and no
// line feed after the last line.
std::string asciiText() {
  std::string text;
  for (int i = 1; i <= 230; ++i) {
    std::string line = "line " + std::to_string(i) + ":";
    int length = (i * 37) % 211;
    for (int k = 0; static_cast<int>(line.size()) < length; ++k) {
      const char* pieces[] = {" word", "\tx", " (paren)", " back\\slash", " abc", "  "};
      line += pieces[(i + k) % 6];
    }
    if (i % 53 == 0) line += "\f";
    if (i % 71 == 0) line += "\r";
    if (i % 29 == 0) line.clear();
    text += line + "\n";
  }
  return text + "no line feed at the end";
}

// The Japanese sample in one code, repeated to run over several pages.
std::string japaneseText(const std::string& sampleName) {
  std::string sample = test::readFile(test::testDataPath("formatter/data/" + sampleName));
  std::string text;
  for (int i = 0; i < 14; ++i) text += sample;
  return text;
}

// 7-bit JIS from EUC: two-byte runs between ESC $ B and ESC ( B, the
// half-width katakana as their one 8-bit byte.
std::string jisFromEuc(const std::string& euc) {
  std::string text;
  bool twoByte = false;
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(euc[i]);
    const bool pair = c >= 0xA1 && i + 1 < euc.size();
    if (pair != twoByte) {
      text += pair ? "\x1b$B" : "\x1b(B";
      twoByte = pair;
    }
    if (c == 0x8E && i + 1 < euc.size()) {
      text += euc[++i];
    } else if (pair) {
      text += static_cast<char>(c & 0x7F);
      text += static_cast<char>(euc[++i] & 0x7F);
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + (twoByte ? "\x1b(B" : "");
}

std::string logo() {
  std::string text = "#define logo_width 20\n#define logo_height 12\nstatic char logo_bits[] = {\n";
  for (int i = 0; i < 36; ++i) text += "0x" + std::string(1, "0123456789abcdef"[i % 16]) + "5, ";
  return text + "};\n";
}

struct Input {
  std::string label;
  std::string file;                 // name in the fixture directory
  std::vector<std::string> options; // the options that select its code
};

struct Case {
  std::string name;
  std::vector<std::string> args;  // after "tavox"; "@x" is fixture file x
  std::string standardInput;
  bool pinStandardInput = true;
};

std::vector<Case> grid() {
  const std::vector<Input> inputs = {
      {"ascii", "ascii.txt", {}},
      {"sjis", "sjis.txt", {}},
      {"euc", "euc.txt", {"-euc"}},
      {"jis-in-sjis", "jis.txt", {}},
      {"jis-in-euc", "jis.txt", {"-euc"}},
      {"utf8", "utf8.txt", {"-utf8"}},
  };
  const std::vector<std::vector<std::string>> formats = {
      {}, {"-c80"}, {"-c100"}, {"-c120"}, {"-c2"}, {"-c80x2"}, {"-y"}, {"-y1"}, {"-y2"}};
  const std::vector<std::vector<std::string>> optionSets = {
      {},
      {"-nl"},
      {"-nh"},
      {"-l"},
      {"-k"},
      {"-m"},
      {"-b@logo.xbm"},
      {"-space"},
      {"-t4", "-f1", "-d3"},
      {"-nt", "-page7"},
      {"-m3", "-b@logo.xbm", "-l", "-k2"},
      {"-k-3", "-space", "-f2", "-nl", "-nh"},
  };
  std::vector<Case> cases;
  auto join = [](const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += " " + w;
    return text;
  };
  for (const auto& input : inputs) {
    for (const auto& format : formats) {
      for (const auto& options : optionSets) {
        Case c;
        c.args = input.options;
        c.args.insert(c.args.end(), format.begin(), format.end());
        c.args.insert(c.args.end(), options.begin(), options.end());
        c.args.push_back("@" + input.file);
        c.name = input.label + join(c.args);
        cases.push_back(c);
      }
    }
  }
  // Several files in one document, with and without contents and numbering.
  for (const auto& format : formats) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"-m"}, {"-page3", "-nh"}, {"-m1", "-l", "-k"}}) {
      Case c;
      c.args = format;
      c.args.insert(c.args.end(), options.begin(), options.end());
      for (const char* file : {"@ascii.txt", "@sjis.txt", "@short.txt", "@jis.txt", "@dir/short.txt"})
        c.args.push_back(file);
      c.name = "several" + join(c.args);
      cases.push_back(c);
    }
  }
  // Standard input: formatted, copied through as PostScript, or formatted
  // although it is PostScript.
  for (const auto& format : formats) {
    for (const char* input : {"ascii.txt", "sjis.txt"}) {
      Case c;
      c.args = format;
      c.standardInput = input;
      c.name = std::string("stdin ") + input + join(c.args);
      cases.push_back(c);
    }
  }
  cases.push_back({"stdin postscript", {}, "postscript.ps"});
  cases.push_back({"stdin postscript -ps", {"-ps"}, "postscript.ps"});
  cases.push_back({"stdin postscript -ps -y2", {"-ps", "-y2"}, "postscript.ps"});
  cases.push_back({"stdin empty", {}, "empty.txt"});
  cases.push_back({"stdin lone percent", {"-c80"}, "percent.txt"});
  // Inputs at the edges, and the usage banner's ways in.
  const std::vector<std::vector<std::string>> edges = {
      {"@empty.txt"},
      {"@crlf.txt"},
      {"-c80", "@crlf.txt", "@empty.txt", "@short.txt"},
      {"@missing.txt"},
      {"@short.txt", "@missing.txt", "@short.txt"},
      {"-m", "@missing.txt"},
      {"-b@missing.xbm", "@short.txt"},
      {"-b@short.txt", "@short.txt"},
      {"-b"},
      {"-x", "@short.txt"},
      {"-c81", "@short.txt"},
      {"-d0", "@short.txt"},
      {"-f4", "@short.txt"},
      {"-m5", "@short.txt"},
      {"-page0", "@short.txt"},
      {"-page", "@short.txt"},
      {"-t0", "-t99", "@short.txt"},
      {"-k", "-space", "@short.txt"},
      {"-space", "-k", "@short.txt"},
      {"-EUC", "-UTF8", "-NL", "-NH", "-NT", "-PAGE2", "-SPACE", "@utf8.txt"},
      {"-utf8", "-euc", "@euc.txt"},
      {"-y2", "-c80", "@ascii.txt"},
      {"-c2", "-y1", "@ascii.txt"},
      {"-", "@short.txt"},
      {"@short.txt", "-nl"},
      {"-y2", "-m", "@short.txt", "@short.txt", "@short.txt"},
      {"-utf8", "@sjis.txt"},
      {"@utf8.txt"},
      {"@binary.bin"},
  };
  for (const auto& args : edges) {
    Case c;
    c.args = args;
    c.name = "edge" + join(args);
    cases.push_back(c);
  }
  return cases;
}

class DocumentDigests : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string euc = japaneseText("nihongo.euc.txt");
    std::string crlf = test::readFile(test::testDataPath("formatter/data/nihongo.sjis.txt"));
    replaceAll(crlf, "\n", "\r\n");
    crlf += "after the last line\r\n\x1a" "ignored after Ctrl-Z\r\n";
    std::string binary;
    for (int i = 0; i < 600; ++i) binary += static_cast<char>((i * 131) % 256);
    const std::map<std::string, std::string> files = {
        {"ascii.txt", asciiText()},
        {"sjis.txt", japaneseText("nihongo.sjis.txt")},
        {"euc.txt", euc},
        {"jis.txt", jisFromEuc(euc)},
        {"utf8.txt", japaneseText("nihongo.utf8.txt")},
        {"short.txt", "one\ntwo (2)\n\tthree\n"},
        {"dir/short.txt", "another short file\n"},
        {"crlf.txt", crlf},
        {"empty.txt", ""},
        {"percent.txt", "%not PostScript\n"},
        {"postscript.ps", "%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n"},
        {"binary.bin", binary},
        {"logo.xbm", logo()},
    };
    for (const auto& [name, bytes] : files) inputs_[name] = bytes, dir_.write(name, bytes, kPinnedTime);
  }

  // One line of the list: the case, then its status, document size and digests.
  std::string run(const Case& c) {
    std::vector<std::string> args = {"tavox"};
    for (std::string a : c.args) {
      std::size_t at = a.find('@');
      if (at != std::string::npos) a.replace(at, 1, dir_.path() + "/");
      args.push_back(a);
    }
    std::string input = c.standardInput.empty() ? "" : inputs_.at(c.standardInput);
    auto out = test::runFormatter(args, input, [] { return kPinnedTime; });
    std::string messages = out.messages;
    replaceAll(messages, dir_.path() + "/", "@");
    messagesSeen_[c.name] = messages;
    return c.name + "\t" + std::to_string(exitStatus(out.result)) + "\t" + std::to_string(out.document.size()) + "\t" +
           digest(out.document) + "\t" + digest(messages);
  }

  test::TempDir dir_;
  std::map<std::string, std::string> inputs_;
  std::map<std::string, std::string> messagesSeen_;
};

std::map<std::string, std::string> byName(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> entries;
  for (const auto& line : lines) entries[line.substr(0, line.find('\t'))] = line;
  return entries;
}

TEST_F(DocumentDigests, EveryDocumentOfTheGridIsUnchanged) {
  const std::string listPath = std::string(TAVOX_TEST_DATA_DIR) + "/formatter/document_digests.txt";
  std::vector<std::string> actual;
  for (const Case& c : grid()) actual.push_back(run(c));
  ASSERT_EQ(byName(actual).size(), actual.size()) << "two cases share a name";

  const char* update = std::getenv("TAVOX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(listPath, std::ios::binary);
    out << "# case\tstatus\tdocument bytes\tdocument digest\tmessages digest"
           " (see document_digests_test.cpp)\n";
    for (const auto& line : actual) out << line << "\n";
    return;
  }

  std::istringstream listText(test::readFile(listPath));
  std::vector<std::string> expected;
  for (std::string line; std::getline(listText, line);)
    if (!line.empty() && line[0] != '#') expected.push_back(line);
  ASSERT_FALSE(expected.empty()) << "missing or empty " << listPath;

  const auto expectedByName = byName(expected);
  const auto actualByName = byName(actual);
  for (const auto& [name, line] : actualByName) {
    auto found = expectedByName.find(name);
    if (found == expectedByName.end()) {
      ADD_FAILURE() << "case not in the list: " << line;
    } else if (found->second != line) {
      ADD_FAILURE() << "changed: " << name << "\n  listed: " << found->second << "\n  now:    " << line
                    << "\n  messages now:\n" << messagesSeen_[name];
    }
  }
  for (const auto& [name, line] : expectedByName)
    if (actualByName.count(name) == 0) ADD_FAILURE() << "listed case no longer in the grid: " << line;
}

// The grid reaches what it means to: the fixtures are found, the options
// change the documents, the codes decode alike, and standard input is dated
// by the host.
TEST_F(DocumentDigests, GridCasesDifferWhereTheirInputsDo) {
  std::map<std::string, std::string> documentOf;  // case name to document digest
  for (const Case& c : grid()) {
    std::istringstream fields(run(c).substr(c.name.size() + 1));
    std::string status, size, document;
    std::getline(fields, status, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, document, '\t');
    documentOf[c.name] = document;
  }
  for (const auto& [name, messages] : messagesSeen_) {
    if (name.find("missing") == std::string::npos) {
      EXPECT_EQ(messages.find("open error"), std::string::npos) << name << ": " << messages;
    }
  }
  const std::vector<std::pair<std::string, std::string>> differing = {
      {"ascii @ascii.txt", "ascii -nl @ascii.txt"},
      {"sjis @sjis.txt", "sjis -k @sjis.txt"},
      {"ascii -c80 @ascii.txt", "ascii -c80 -b@logo.xbm @ascii.txt"},
      {"ascii -y2 @ascii.txt", "ascii -y2 -m @ascii.txt"},
      {"ascii -c2 @ascii.txt", "ascii -c2 -l @ascii.txt"},
      {"utf8 -utf8 -y1 @utf8.txt", "utf8 -utf8 -y1 -space @utf8.txt"},
      {"stdin ascii.txt", "stdin ascii.txt -c80"},
      {"stdin postscript", "stdin postscript -ps"},
  };
  for (const auto& [a, b] : differing) {
    ASSERT_TRUE(documentOf.count(a) && documentOf.count(b)) << a << " / " << b;
    EXPECT_NE(documentOf[a], documentOf[b]) << a << " / " << b;
  }
  // Without the header, which names the file, the same text prints alike in every code.
  for (const char* other : {"euc -euc -c100 -nh @euc.txt", "jis-in-sjis -c100 -nh @jis.txt",
                            "utf8 -utf8 -c100 -nh @utf8.txt"})
    EXPECT_EQ(documentOf["sjis -c100 -nh @sjis.txt"], documentOf[other]) << other;
  // Standard input is dated by the host's clock, so it prints as the file does.
  auto fromFile = test::runFormatter({"tavox", dir_.path() + "/ascii.txt"});
  auto fromInput = test::runFormatter({"tavox"}, inputs_.at("ascii.txt"), [] { return kPinnedTime; });
  std::string expected = fromFile.document;
  replaceAll(expected, "(ascii.txt)", "()");
  EXPECT_EQ(fromInput.document, expected);
}

}  // namespace
}  // namespace tavox
