// The Windows dialog's resource script as tavox-dialog-rc writes it: the
// template's window, its font, and one CONTROL line per control of the
// dialog's table, in the table's order, with the id, caption, place, class
// and style each kind of control needs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/dialog_template.h"

namespace {

namespace fs = std::filesystem;
using tavox::gui::ControlKind;
using tavox::gui::ControlSpec;

// The tests run the generator as a separate process, parse the script it writes and compare that
// with the dialogControls table or with literal values. For each test the fixture has runGenerator
// write a new script, whose exit status and bytes are kept in a Script. Most checks on controls go
// through controlLines, which turns the text into ControlLine records in file order, so positions
// in that vector stand for positions in the script. The tests that read the fixture's script
// assert status 0 first, because after a failed run the text may be empty.
struct Script {
  int status;
  std::string text;
};

// Goes through the shell, where the single quotes keep a path with spaces in one piece; neither
// path may contain a single quote itself. If no file was written, the text comes back empty and
// only the status tells of the failure.
Script runGenerator(const fs::path& output) {
  const std::string command = std::string("'") + TAVOX_DIALOG_RC_BINARY + "' '" + output.string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  std::ifstream in(output, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // std::system returns a wait status, not the exit code: an exit with 1 comes back as 256, which
  // WEXITSTATUS turns into 1 again. Anything but a normal exit gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

class DialogResource : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // Tests within one process reuse the name, which works because TearDown removes the directory
    // after each.
    dir_ = fs::temp_directory_path() / ("tavox-dialog-rc-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    script_ = runGenerator(dir_ / "dialog.rc");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  Script script_;
};

struct ControlLine {
  std::string caption;
  int id;
  std::string windowClass;
  std::vector<std::string> styles;
  int x, y, width, height;
};

// Cuts at every character outside A-Z and the underscore, so "WS_CHILD | WS_VISIBLE" gives two
// words. A digit would split a name, but the patterns that supply the text let none through.
std::vector<std::string> words(const std::string& styles) {
  std::vector<std::string> out;
  std::regex word("[A-Z_]+");
  for (auto it = std::sregex_iterator(styles.begin(), styles.end(), word); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

bool has(const std::vector<std::string>& styles, const std::string& style) {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// The pattern accepts a doubled quote inside a caption, a negative id and a trailing // comment,
// but no negative place or size.
std::vector<ControlLine> controlLines(const std::string& script) {
  const std::regex control(
      R"re(^\s*CONTROL "((?:[^"]|"")*)", (-?\d+), "(\w+)", ([A-Z_ |]+), (\d+), (\d+), (\d+), (\d+)\s*(//.*)?$)re");
  std::vector<ControlLine> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.find("CONTROL") == std::string::npos) continue;
    // A malformed line is reported here and then skipped, as m is empty after a failed match.
    // ASSERT_TRUE cannot be used, since it needs a function that returns void.
    EXPECT_TRUE(std::regex_match(line, m, control)) << line;
    if (m.empty()) continue;
    // A resource script writes a quote inside a string as two, so a caption read as say ""yes"" is
    // stored as say "yes" and can be compared with the table's.
    lines.push_back({std::regex_replace(m[1].str(), std::regex("\"\""), "\""), std::stoi(m[2]), m[3], words(m[4]),
                     std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8])});
  }
  return lines;
}

TEST_F(DialogResource, TemplateIsThePopUpWindowWithTheJapaneseFont) {
  ASSERT_EQ(script_.status, 0);
  const std::string& s = script_.text;
  EXPECT_NE(s.find("#pragma code_page(65001)\n"), std::string::npos);  // the captions are UTF-8
  EXPECT_NE(s.find("\n103 ICON \"tavox.ico\"\n"), std::string::npos);
  EXPECT_NE(s.find("\n101 DIALOGEX 0, 0, 266, 359\n"), std::string::npos) << s;
  std::smatch style;
  ASSERT_TRUE(std::regex_search(s, style, std::regex("\nSTYLE ([A-Z_ |]+)\n")));
  // Sorted so that the order of the words in the script does not matter, while the comparison of
  // whole lists still fails on any extra style.
  std::vector<std::string> styles = words(style[1]);
  std::sort(styles.begin(), styles.end());
  EXPECT_EQ(styles, (std::vector<std::string>{"DS_SETFONT", "WS_CAPTION", "WS_MAXIMIZEBOX", "WS_MINIMIZEBOX", "WS_POPUP",
                                              "WS_SYSMENU", "WS_THICKFRAME"}));
  EXPECT_NE(s.find("\nCAPTION \"Tavox\"\n"), std::string::npos);
  EXPECT_NE(s.find("\nFONT 9, \"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\", 0, 0, "
                   "128\n"),  // SHIFTJIS_CHARSET
            std::string::npos);
  EXPECT_EQ(s.find("\nMENU "), std::string::npos);  // no menu, the system's dialog class
  EXPECT_EQ(s.find("\nCLASS "), std::string::npos);
}

// Every control of the table, the preview (Ghostscript, which Windows
// lacks) left out, in the table's order with its id, caption and place.
TEST_F(DialogResource, ControlsAreTheTablesInItsOrder) {
  ASSERT_EQ(script_.status, 0);
  const std::vector<ControlLine> lines = controlLines(script_.text);
  std::vector<const ControlSpec*> expected;
  for (const ControlSpec& spec : tavox::gui::dialogControls)
    if (spec.id != tavox::gui::kPreviewId) expected.push_back(&spec);
  // Must stop the test on a mismatch: the loop below uses one index for both vectors.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ControlSpec& spec = *expected[i];
    const ControlLine& line = lines[i];
    SCOPED_TRACE(spec.name);
    EXPECT_EQ(line.id, spec.id);
    EXPECT_EQ(line.caption, spec.caption);
    EXPECT_EQ((std::vector<int>{line.x, line.y, line.width, line.height}),
              (std::vector<int>{spec.x, spec.y, spec.width, spec.height}));
    EXPECT_TRUE(has(line.styles, "WS_CHILD") && has(line.styles, "WS_VISIBLE"));
  }
  // The literal keeps this check independent of the kPreviewId constant that the filter above
  // uses.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const ControlLine& l) { return l.id == 1020; }), 0);
}

// Each kind as Windows draws it: the class and the style words it needs.
TEST_F(DialogResource, EachKindHasItsClassAndStyle) {
  struct Expected {
    const char* windowClass;
    std::vector<std::string> styles;
  };
  // Lists the styles a kind must have, not all it may have. A kind added to the table needs a row
  // here, or kinds.at throws.
  const std::map<ControlKind, Expected> kinds = {
      {ControlKind::defaultButton, {"Button", {"BS_DEFPUSHBUTTON", "WS_TABSTOP"}}},
      {ControlKind::button, {"Button", {"BS_PUSHBUTTON", "WS_TABSTOP"}}},
      {ControlKind::radio, {"Button", {"BS_AUTORADIOBUTTON", "BS_PUSHLIKE", "WS_TABSTOP"}}},
      {ControlKind::groupBox, {"Button", {"BS_GROUPBOX"}}},
      {ControlKind::edit, {"Edit", {"ES_AUTOHSCROLL", "WS_BORDER", "WS_TABSTOP"}}},
      {ControlKind::blackFrame, {"Static", {"SS_BLACKFRAME"}}},
      {ControlKind::label, {"Static", {"SS_LEFT"}}},
      {ControlKind::listBox,
       {"ListBox", {"LBS_NOTIFY", "LBS_USETABSTOPS", "LBS_NOINTEGRALHEIGHT", "WS_VSCROLL", "WS_BORDER", "WS_TABSTOP"}}},
  };
  ASSERT_EQ(script_.status, 0);
  for (const ControlLine& line : controlLines(script_.text)) {
    const ControlSpec* spec = nullptr;
    // Finds the table entry by caption and position, without the id, so controls that share an id
    // are still told apart.
    for (const ControlSpec& s : tavox::gui::dialogControls)
      if (s.caption == line.caption && s.x == line.x && s.y == line.y) spec = &s;
    ASSERT_NE(spec, nullptr) << line.caption;
    SCOPED_TRACE(spec->name);
    const Expected& kind = kinds.at(spec->kind);
    EXPECT_EQ(line.windowClass, kind.windowClass);
    for (const std::string& style : kind.styles) EXPECT_TRUE(has(line.styles, style)) << style;
    EXPECT_FALSE(has(line.styles, "LBS_SORT"));  // the log keeps its order
    // What remains is group boxes, frames and labels, which Tab must pass over.
    if (spec->kind != ControlKind::radio && spec->kind != ControlKind::button &&
        spec->kind != ControlKind::defaultButton && spec->kind != ControlKind::edit &&
        spec->kind != ControlKind::listBox) {
      EXPECT_FALSE(has(line.styles, "WS_TABSTOP"));
    }
  }
}

// Tab walks the controls as on Linux; the formats are a group of their
// own, so that a click on one unchecks the others, and arrows move in it.
TEST_F(DialogResource, TabOrderAndGroupsFollowTheTable) {
  ASSERT_EQ(script_.status, 0);
  std::vector<int> tabStops, groups;
  for (const ControlLine& line : controlLines(script_.text)) {
    if (has(line.styles, "WS_TABSTOP")) tabStops.push_back(line.id);
    if (has(line.styles, "WS_GROUP")) groups.push_back(line.id);
  }
  // Windows moves the focus in the order of the controls in the template, so the order of this
  // list matters as much as its members.
  EXPECT_EQ(tabStops, (std::vector<int>{1000, 1001, 1002, 1003, 1004, 1005, 1007, 1008, 1010, 1011, 1012, 1013, 1014,
                                        1015, 1016, 1019}));
  // A group runs from one WS_GROUP control to just before the next: the first starts at 1000, the
  // second at 1010 and goes on to the end.
  EXPECT_EQ(groups, (std::vector<int>{1000, 1010}));
}

// The directory does not exist, so creating the file fails even for root, whom file permissions
// would not stop.
TEST_F(DialogResource, UnwritableOutputFailsAndSaysSo) {
  const Script failed = runGenerator("/nonexistent-dir/dialog.rc");
  EXPECT_EQ(failed.status, 1);
}

}  // namespace
