// The renderer against the real Ghostscript and fontconfig: PDFs made whole
// or not at all, errors in words, cancel and progress, the font search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "decoding/jis0208_table.h"
#include "render/cmap_tables.h"
#include "render/font_prolog.h"
#include "render/ghostscript_run.h"
#include "render/japanese_font.h"
#include "render/render.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::TempDir;

// Sorted because a directory is listed in no fixed order, so that tests can compare the result
// with a list. Subdirectories appear by name only.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Every test runs with a temporary directory of its own, which must be
// empty again when the renderer returns.
class RenderTest : public ::testing::Test {
 protected:
  // The fixture's directories are members, made before TMPDIR changes here, so none of them lies
  // inside `scratch`. The old value is copied because setenv may invalidate getenv's pointer.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old) savedTmpdir_ = old;
    ::setenv("TMPDIR", scratch.path().c_str(), 1);
  }
  // Runs after a failed ASSERT too, so the next test in the process gets its environment back. An
  // empty savedTmpdir_ stands for a TMPDIR that was not set.
  void TearDown() override {
    EXPECT_EQ(entries(scratch.path()), std::vector<std::string>{}) << "temporary files left behind";
    if (savedTmpdir_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", savedTmpdir_.c_str(), 1);
    ::unsetenv("FONTCONFIG_FILE");
  }
  // A fontconfig setup without any font.
  void withoutFonts() { ::setenv("FONTCONFIG_FILE", fonts.write("empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n").c_str(), 1); }

  TempDir scratch, out, fonts;

 private:
  std::string savedTmpdir_;
};

const char* const kTwoPages = "%!PS\n/Courier findfont 10 scalefont setfont\n"
                              "72 700 moveto (one) show showpage\n72 700 moveto (two) show showpage\n";
const char* const kJapanese = "%!PS\n/Ryumin-Light-H findfont 10 scalefont setfont\n"
                              "72 700 moveto <467C4B5C> show showpage\n";

// The whole name has to match apart from case: an unlisted size, an empty name or a blank after
// the name gives nullopt, not a default.
TEST(PaperSizeTest, NamesInAnyCase) {
  struct Case {
    const char* name;
    std::optional<PaperSize> size;
  } cases[] = {{"a4", PaperSize::A4},     {"A4", PaperSize::A4},     {"Letter", PaperSize::Letter},
               {"a3", PaperSize::A3},     {"B4", PaperSize::B4},     {"b5", PaperSize::B5},
               {"LEGAL", PaperSize::Legal}, {"a5", std::nullopt},   {"", std::nullopt},
               {"a4 ", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(paperSizeFromName(c.name), c.size) << c.name;
}

TEST_F(RenderTest, WritesTheWholePdfAndReportsEachPage) {
  std::string ps = out.write("two.ps", kTwoPages);
  std::string pdf = out.path() + "/two.pdf";
  RenderControl control;
  std::vector<int> seen;
  control.onPage = [&](int done) { seen.push_back(done); };
  RenderOutcome outcome = renderPdf(ps, pdf, {}, &control);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.pages, 2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(test::readFile(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(entries(out.path()), (std::vector<std::string>{"two.pdf", "two.ps"}));
  EXPECT_FALSE(control.holdsNamedFiles.load());
}

TEST_F(RenderTest, GhostscriptErrorsInWordsAndNoPdf) {
  std::string ps = out.write("bad.ps", "%!PS\n72 700 moveto nosuchoperator showpage\n");
  RenderOutcome outcome = renderPdf(ps, out.path() + "/bad.pdf", {});
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("Ghostscript could not render the document"), std::string::npos) << outcome.error;
  EXPECT_NE(outcome.error.find("/undefined in nosuchoperator"), std::string::npos) << outcome.error;
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"bad.ps"});
}

// A line with "Error:" is chosen over what surrounds it, be it an operand stack after it or a
// warning before it. Without one, the last line that is not blank is taken. Blank output gives "no
// message".
TEST(GhostscriptErrorTest, TheInterpretersWordsOrItsLastLine) {
  struct Case {
    const char* output;
    const char* error;
  } cases[] = {
      {"Error: /undefined in foo\nOperand stack:\n  x\n", "Error: /undefined in foo"},
      {"   **** Warning: something\nError: /ioerror in --showpage--", "Error: /ioerror in --showpage--"},
      {"first line\nUnrecoverable error, exit code 1\n\n", "Unrecoverable error, exit code 1"},
      {"only line", "only line"},
      {"", "no message"},
      {" \n\n", "no message"},
  };
  for (const Case& c : cases) EXPECT_EQ(render::ghostscriptError(c.output), c.error) << c.output;
}

TEST_F(RenderTest, UnreadableDocumentAndUnwritableTarget) {
  RenderOutcome missing = renderPdf(out.path() + "/none.ps", out.path() + "/none.pdf", {});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("cannot read the document"), std::string::npos) << missing.error;
  std::string ps = out.write("two.ps", kTwoPages);
  RenderOutcome nowhere = renderPdf(ps, out.path() + "/no/such/dir/two.pdf", {});
  EXPECT_FALSE(nowhere.ok);
  EXPECT_NE(nowhere.error.find("cannot write a file in"), std::string::npos) << nowhere.error;
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"two.ps"});
}

TEST_F(RenderTest, JapaneseDocumentWithoutAJapaneseFont) {
  withoutFonts();
  std::string ps = out.write("ja.ps", kJapanese);
  RenderOutcome outcome = renderPdf(ps, out.path() + "/ja.pdf", {});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "no Japanese font found: install fonts-ipafont-mincho");
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"ja.ps"});
  // A document without Japanese text needs no Japanese font.
  RenderOutcome ascii = renderPdf(out.write("two.ps", kTwoPages), out.path() + "/two.pdf", {});
  EXPECT_TRUE(ascii.ok) << ascii.error;
}

// The Japanese font as the user's own fontconfig rules have it: a user who
// rejects IPA Mincho does not get it, however quickly the usual face would
// be found.
TEST(JapaneseFont, AUsersFontconfigRulesAreKept) {
  // An empty home of the test's own keeps out the rules of whoever runs it. With XDG_CONFIG_HOME
  // unset, fontconfig looks for the user's rules under HOME/.config.
  TempDir home;
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  const char* oldConfigHome = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfigHome = oldConfigHome != nullptr ? oldConfigHome : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  // canonical follows symbolic links, so a font reached through a link is judged by the real
  // file's name. Without a font the answer is false before the path is touched.
  auto mincho = [](const std::optional<render::FontFile>& font) {
    return font && std::filesystem::canonical(font->path).filename() == "ipam.ttf";
  };
  // This has to hold first: where IPA Mincho is not the font chosen anyway, the check after the
  // rule is written would prove nothing.
  EXPECT_TRUE(mincho(render::findJapaneseFont()));  // the setup as installed
  std::filesystem::create_directories(home.path() + "/.config/fontconfig");
  home.write(".config/fontconfig/fonts.conf",
             "<?xml version=\"1.0\"?>\n<fontconfig><selectfont><rejectfont><pattern>"
             "<patelt name=\"family\"><string>IPAMincho</string></patelt>"
             "</pattern></rejectfont></selectfont></fontconfig>\n");
  // Asked again in the same process, the search must take in the rule just written; an answer kept
  // from the first call would still be ipam.ttf.
  EXPECT_FALSE(mincho(render::findJapaneseFont()));
  ::setenv("HOME", savedHome.c_str(), 1);
  // The old pointer is only compared with null, since its target may be stale by now; the value
  // comes from the copy.
  if (oldConfigHome != nullptr) ::setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
}

TEST_F(RenderTest, CancelStopsGhostscriptAndRemovesEverything) {
  // A document that never ends: the cancel from the first page is the only way out.
  std::string ps = out.write("endless.ps", "%!PS\nshowpage\n{ } loop\n");
  RenderControl control;
  // The callback sets the flag while the render is running. The showpage stands before the loop,
  // so page 1 is reported and the cancel gets its chance.
  control.onPage = [&](int) { control.cancel.store(true); };
  RenderOutcome outcome = renderPdf(ps, out.path() + "/endless.pdf", {}, &control);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "cancelled");
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"endless.ps"});

  RenderControl early;
  early.cancel.store(true);
  EXPECT_EQ(renderPdf(out.write("two.ps", kTwoPages), out.path() + "/two.pdf", {}, &early).error, "cancelled");
}

// A document far below one megabyte counts as one started megabyte, so the limit is 1 second and
// the message uses the singular.
TEST_F(RenderTest, TheTimeLimitStopsADocumentWithoutEnd) {
  std::string ps = out.write("endless.ps", "%!PS\n{ } loop\n");
  RenderOptions options;
  options.timeLimitPerMegabyte = std::chrono::seconds(1);
  RenderOutcome outcome = renderPdf(ps, out.path() + "/endless.pdf", options);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "Ghostscript stopped at the time limit: 1 second of processor time for this document");
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"endless.ps"});
}

// The expected limits follow limit * (size / 1 MiB + 1) in whole division. One byte under 1 MiB
// gives 10 * 1 = 10 seconds, exactly 1 MiB gives 10 * 2 = 20. The last size, 243 GiB or 248832
// MiB, gives 2 * 248833 = 497666 seconds and needs more than 32 bits.
TEST(TimeLimitTest, GrowsWithEachStartedMegabyte) {
  using std::chrono::seconds;
  EXPECT_EQ(render::timeLimitFor(seconds(10), 0), seconds(10));
  EXPECT_EQ(render::timeLimitFor(seconds(10), (1 << 20) - 1), seconds(10));
  EXPECT_EQ(render::timeLimitFor(seconds(10), 1 << 20), seconds(20));
  EXPECT_EQ(render::timeLimitFor(seconds(2), std::uint64_t{243} << 30), seconds(2 * (243 * 1024 + 1)));
}

TEST_F(RenderTest, TheDocumentReachesGhostscriptWhileItIsMade) {
  // The first page is rendered before the rest of the document exists.
  RenderControl control;
  std::atomic<int> pages{0};
  control.onPage = [&](int done) { pages = done; };
  std::string pdf = out.path() + "/streamed.pdf";
  PdfRender render(pdf, {}, &control);
  std::string first = "%!PS\n/Courier findfont 10 scalefont setfont\n72 700 moveto (one) show showpage\n";
  ASSERT_EQ(render.write(first.data(), first.size()), 0);
  const std::string filler = "% more to come\n";
  // Waits about ten seconds at most, 1000 rounds of 10 ms. Each round adds a PostScript comment of
  // 15 bytes, which draws nothing but keeps input coming to an interpreter that wants more before
  // it acts.
  for (int i = 0; i < 1000 && pages == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(render.write(filler.data(), filler.size()), 0);
  }
  // Checked before the second page is written: had the document been held back until finish, the
  // count would still be 0.
  EXPECT_EQ(pages, 1);
  std::string second = "72 700 moveto (two) show showpage\n";
  ASSERT_EQ(render.write(second.data(), second.size()), 0);
  RenderOutcome outcome = render.finish();
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.pages, 2);
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"streamed.pdf"});
}

TEST_F(RenderTest, GhostscriptTakesNoneOfTheCallersGhostscriptVariables) {
  // With GS_OPTIONS read, -dNOSAFER would undo -dSAFER and the document
  // could read any file.
  std::string ps = out.write("passwd.ps", "%!PS\n/Courier findfont 10 scalefont setfont\n"
                                          "72 700 moveto (/etc/passwd) (r) file 80 string readline pop show showpage\n");
  ::setenv("GS_OPTIONS", "-dNOSAFER", 1);
  ::setenv("GS_DEVICE", "txtwrite", 1);
  RenderOutcome outcome = renderPdf(ps, out.path() + "/passwd.pdf", {});
  ::unsetenv("GS_OPTIONS");
  ::unsetenv("GS_DEVICE");
  EXPECT_FALSE(outcome.ok);
  // invalidfileaccess is the refusal made under -dSAFER, so the exact text tells it apart from
  // other failures, such as a file that does not exist.
  EXPECT_EQ(outcome.error, "Ghostscript could not render the document: Error: /invalidfileaccess in --file--");
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"passwd.ps"});
}

TEST_F(RenderTest, FormatsAJobStraightToPdf) {
  std::string text = out.write("ja.txt", "tavox 日本語\nline two\n");
  std::string pdf = out.path() + "/ja.pdf";
  StringMessageDestination messages;
  const char* argv[] = {"tavox", "-utf8", "-c80", text.c_str()};
  RenderOutcome outcome = formatToPdf(4, argv, pdf, {}, messages);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.pages, 1);
  EXPECT_NE(messages.text.find("ja.txt\t\t1 page"), std::string::npos) << messages.text;
  EXPECT_EQ(test::readFile(pdf).substr(0, 5), "%PDF-");
}

// The formatter's complaint goes to `messages`, while the outcome says why there is no PDF. The
// empty listing rules out a PDF without pages.
TEST_F(RenderTest, AJobWithoutADocumentMakesNoPdf) {
  StringMessageDestination messages;
  std::string missing = out.path() + "/missing.txt";
  const char* argv[] = {"tavox", missing.c_str()};
  RenderOutcome outcome = formatToPdf(2, argv, out.path() + "/missing.pdf", {}, messages);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "no PDF written: no file was formatted");
  EXPECT_NE(messages.text, "");
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{});
}

TEST_F(RenderTest, AnOptionNotUnderstoodIsNamed) {
  StringMessageDestination messages;
  std::string text = out.write("a.txt", "a\n");
  const char* argv[] = {"tavox", "-zz", text.c_str()};
  RenderOutcome outcome = formatToPdf(3, argv, out.path() + "/a.pdf", {}, messages);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.formatterStatus, 2);
  // rfind from position 0 can match only at the start of the text, so the complaint has to come
  // first, with the banner right after it.
  EXPECT_EQ(messages.text.rfind("tavox: option not understood: -zz\ntavox for Windows95/NT Version 4.06", 0), 0u)
      << messages.text;
  EXPECT_EQ(entries(out.path()), std::vector<std::string>{"a.txt"});
}

TEST_F(RenderTest, RendersRunAtTheSameTimeKeepToThemselves) {
  // The dialog may preview one job while it prints another.
  std::string ascii = out.write("two.ps", kTwoPages), japanese = out.write("ja.ps", kJapanese);
  // Written by the threads and read only after both joins, so no lock is needed. The page counts
  // differ, 2 and 1, so a mix-up of the two documents would show.
  RenderOutcome first, second;
  std::thread a([&] { first = renderPdf(ascii, out.path() + "/two.pdf", {}); });
  std::thread b([&] { second = renderPdf(japanese, out.path() + "/ja.pdf", {}); });
  a.join();
  b.join();
  EXPECT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(second.ok) << second.error;
  EXPECT_EQ(first.pages, 2);
  EXPECT_EQ(second.pages, 1);
  EXPECT_EQ(entries(out.path()), (std::vector<std::string>{"ja.pdf", "ja.ps", "two.pdf", "two.ps"}));
}

TEST_F(RenderTest, FindsTheCMapsOfTheJapaneseFonts) {
  // The last three cases put the name at the end of the first 1 MiB. With 2^20 - 1 blanks the
  // slash is that chunk's last byte; with 2^20 - 7 the cut falls after "/Ryumin"; with 2^20 - 15
  // it falls after "/Ryumin-Light.H", where a reader that took the name as complete would miss
  // Hankaku.
  struct Case {
    std::string document;
    std::set<std::string> cmaps;
  } cases[] = {
      {kTwoPages, {}},
      {kJapanese, {"H"}},
      {"/Ryumin-Light-H findfont\n/Ryumin-Light.Hankaku findfont\n", {"H", "Hankaku"}},
      {"/Ryumin-Light-NoSuchCMap findfont /Ryumin-Light findfont", {}},
      // The name in the text of a page is no font of the document.
      {"(see Ryumin-Light-H and Ryumin-Light.Hankaku) show\n", {}},
      {std::string((1 << 20) - 1, ' ') + "/Ryumin-Light-H findfont", {"H"}},
      // A name across the boundary of the reader's 1 MiB chunks.
      {std::string((1 << 20) - 7, ' ') + "/Ryumin-Light-H findfont", {"H"}},
      {std::string((1 << 20) - 15, ' ') + "/Ryumin-Light.Hankaku", {"Hankaku"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> found;
    std::string error;
    ASSERT_TRUE(render::japaneseFontCMaps(out.write("doc.ps", c.document), found, error)) << error;
    EXPECT_EQ(found, c.cmaps) << c.document.substr(0, 60);
  }
}

TEST(CMapTablesTest, UnicodeAndCellWidthsOfTheFormattersCMaps) {
  render::CMapTables tables = render::cmapTables({"H", "Hankaku"});
  struct Case {
    const char* entry;  // a line of the code to Unicode map
  } cases[] = {
      {"\n8481 <3000>\n"},   // 0x2121, the full-width blank
      {"\n18044 <65E5>\n"},  // 0x467C
      {"\n8541 <2212>\n"},   // 0x215D, the minus sign
      {"\n177 <FF71>\n"},    // half-width katakana A
      {"\n65 <0041>\n"},     // Hankaku's roman letters
  };
  // The line breaks around each entry make it match a whole line; without the first, 65 could also
  // match the tail of a longer code.
  for (const Case& c : cases) EXPECT_NE(tables.unicodeMap.find(c.entry), std::string::npos) << c.entry;
  // Two-byte codes of H take a full cell, Hankaku's one-byte codes a half.
  EXPECT_EQ(tables.fullWidthCids.rfind("[633 ", 0), 0u) << tables.fullWidthCids.substr(0, 40);
  EXPECT_EQ(tables.halfWidthCids.rfind("[231 ", 0), 0u) << tables.halfWidthCids.substr(0, 40);
  EXPECT_EQ(render::cmapTables({}).unicodeMap, "<<\n>>");
}

// Every code of JIS X 0208 gives back a character that is that code again
// (the text of the PDF, typed back into tavox, prints the same).
TEST(CMapTablesTest, EveryJisX0208CodeGivesItsCharacterBack) {
  std::map<int, std::uint32_t> unicodeOf;
  std::istringstream lines(render::cmapTables({"H"}).unicodeMap);
  std::string line;
  while (std::getline(lines, line)) {
    // "8481 <3000>"; the BMP is enough for JIS X 0208.
    std::size_t blank = line.find(' ');
    // "8481 <3000>" has its blank at index 4 and 4 + 7 = 11 characters: blank, bracket, four
    // digits, bracket. Lines of another shape, such as "<<", are passed over.
    if (blank == std::string::npos || line.size() != blank + 7) continue;
    // stoi stops at the blank and reads 8481; blank + 2 steps over the blank and the bracket, so
    // stoul reads 3000 in base 16.
    unicodeOf[std::stoi(line)] = static_cast<std::uint32_t>(std::stoul(line.substr(blank + 2, 4), nullptr, 16));
  }
  std::set<int> cells;
  // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop. Only codes of
  // two bytes are kept, and the set holds a code once even if several characters share it.
  for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c)
    if (std::uint16_t jis = utf8::jisOf(c); jis > 0xFF) cells.insert(jis);
  // Without this the loop below would find nothing wrong in an empty set. 6879 is the number of
  // characters in JIS X 0208.
  ASSERT_EQ(cells.size(), 6879u);
  std::vector<std::string> wrong;
  for (int cell : cells) {
    auto it = unicodeOf.find(cell);
    // A code fails if the map lacks it or if its character leads to another code. Failures are
    // gathered so that one run lists them together.
    if (it == unicodeOf.end() || utf8::jisOf(it->second) != cell) {
      char name[32];
      std::snprintf(name, sizeof name, "0x%04X", cell);
      wrong.push_back(name);
    }
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
}  // namespace tavox
