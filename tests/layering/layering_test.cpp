// The house rule of the source tree, run as a test: every include runs from
// a layer down to the same or a lower one, never up, and each outside
// library stays in the layer that owns it.
//
//   base  <  pages  <  decoding, kanji  <  postscript  <  formatter  <  render  <  pdf
//         <  frontend  <  frontend/spool, frontend/winspool  <  frontend/qt, frontend/win32  <  programs
//
// cli (the programs' --help, --version and options from the environment)
// stands on base beside decoding and kanji: standard library and POSIX only.
//
// Layers side by side (decoding and kanji) do not include each other, and
// within a folder the files (a header and its source count as one) include
// one another without a circle. The formatter core (base up to formatter)
// uses the standard library and POSIX only. Qt belongs to frontend/qt, CUPS to
// frontend/spool, Ghostscript and fontconfig to render, HarfBuzz and libdeflate to
// pdf; the programs may
// use what their layers use. The spooler (frontend/spool) includes nothing
// of render: the job renders, the spooler carries. Win32 belongs to the Windows half of the
// system layer (base/*_windows.cpp), the front end's Windows files
// (frontend/*_windows.cpp), the Windows spooler (frontend/winspool), the
// Windows dialog (frontend/win32) and the programs, and so does every test
// for _WIN32.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Layer {
  const char* folder;  // under src/
  int rank;
};

// The longest matching folder decides: frontend/qt before frontend.
constexpr Layer kLayers[] = {
    {"base", 0},      {"pages", 1},  {"cli", 2},      {"decoding", 2},       {"kanji", 2},
    {"postscript", 3}, {"formatter", 4}, {"render", 5}, {"pdf", 6}, {"frontend", 7}, {"frontend/spool", 8},
    {"frontend/winspool", 8}, {"frontend/qt", 9}, {"frontend/win32", 9}, {"programs", 10},
};
constexpr int kTopOfCore = 4;

// Includes that run down and still are refused: the transport carries the
// document the job made, in the form the job chose; it renders nothing.
struct Refused {
  const char* from;
  const char* to;
  const char* why;
};
constexpr Refused kRefused[] = {
    {"frontend/spool", "render", "the spooler carries documents; the job renders them"},
};

std::optional<Layer> layerOf(const std::string& path) {
  std::optional<Layer> best;
  for (const Layer& layer : kLayers) {
    std::string folder = std::string(layer.folder) + "/";
    if (path.compare(0, folder.size(), folder) == 0 &&
        (!best || folder.size() > std::string(best->folder).size() + 1))
      best = layer;
  }
  return best;
}

// The C++ and C standard headers and the POSIX ones the core may use.
bool isStandardOrPosix(const std::string& header) {
  static const std::set<std::string> kHeaders = {
      "algorithm", "any", "array", "atomic", "bit", "bitset", "cassert", "cctype", "cerrno", "cfloat",
      "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare", "concepts", "csetjmp",
      "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar",
      "cwchar", "cwctype", "deque", "exception", "filesystem", "format", "forward_list", "fstream",
      "functional", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator",
      "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new", "numbers", "numeric",
      "optional", "ostream", "queue", "random", "ranges", "ratio", "regex", "set", "source_location",
      "span", "sstream", "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view",
      "system_error", "thread", "tuple", "type_traits", "typeinfo", "unordered_map", "unordered_set",
      "utility", "variant", "vector", "version",
      // C and POSIX
      "assert.h", "ctype.h", "dirent.h", "errno.h", "fcntl.h", "fnmatch.h", "glob.h", "iconv.h",
      "inttypes.h", "langinfo.h", "limits.h", "locale.h", "poll.h", "pthread.h", "pwd.h", "signal.h",
      "spawn.h", "stdint.h", "stdio.h", "stdlib.h", "string.h", "strings.h", "termios.h", "time.h",
      "unistd.h", "wchar.h",
      // compiler intrinsics for the vector scans
      "emmintrin.h", "immintrin.h", "arm_neon.h"};
  return kHeaders.count(header) > 0 || header.rfind("sys/", 0) == 0;
}

// Outside libraries and the layers that own them.
struct Library {
  const char* name;
  std::regex header;
  std::vector<std::string> owners;
};
const std::vector<Library>& libraries() {
  static const std::vector<Library> kLibraries = {
      {"Qt", std::regex("^Q[A-Za-z]*(/.*)?$"), {"frontend/qt", "programs"}},
      {"CUPS", std::regex("^cups/.*"), {"frontend/spool", "programs"}},
      {"Ghostscript", std::regex("^ghostscript/.*"), {"render", "programs"}},
      {"fontconfig", std::regex("^fontconfig/.*"), {"render", "programs"}},
      {"HarfBuzz", std::regex("^hb(-[a-z-]+)?\\.h$"), {"pdf", "programs"}},
      {"libdeflate", std::regex("^libdeflate\\.h$"), {"pdf", "programs"}},
  };
  return kLibraries;
}

// The files that may speak to Windows itself.
bool isWindowsLayer(const std::string& file) {
  static const std::regex kWindowsFile(
      "^(base/[a-z_0-9]+_windows\\.cpp|frontend/[a-z_0-9]+_windows\\.cpp|frontend/winspool/.*|frontend/win32/.*|programs/.*)$");
  return std::regex_match(file, kWindowsFile);
}

// The Win32 headers, which the POSIX list does not hold.
bool isWin32Header(const std::string& header) {
  static const std::regex kWin32(R"(^(windows|winspool|shellapi|io|share|direct|winbase|wincon|commdlg|commctrl)\.h$)",
                                 std::regex::icase);
  return std::regex_match(header, kWin32);
}

// What is wrong with `file` (a path under src/) including `header`, or ""
// when nothing is. `angled` is true for <...>.
std::string violation(const std::string& file, const std::string& header, bool angled) {
  const std::optional<Layer> from = layerOf(file);
  if (!from) return file + " is in no layer";
  if (angled && isWin32Header(header))
    return isWindowsLayer(file) ? "" : "Win32 outside the system layer's Windows half and the programs";
  if (angled) {
    for (const Library& library : libraries()) {
      if (!std::regex_match(header, library.header)) continue;
      for (const auto& owner : library.owners)
        if (std::string(from->folder) == owner) return "";
      return std::string(library.name) + " outside its layer";
    }
    if (from->rank <= kTopOfCore && !isStandardOrPosix(header))
      return "the core uses the standard library and POSIX only";
    return "";
  }
  const std::optional<Layer> to = layerOf(header);
  if (!to) return "an include names no layer's folder";
  if (to->rank > from->rank) return std::string("up from ") + from->folder + " to " + to->folder;
  for (const Refused& refused : kRefused)
    if (std::string(from->folder) == refused.from && std::string(to->folder) == refused.to) return refused.why;
  if (to->rank == from->rank && std::string(to->folder) != from->folder)
    return std::string("sideways from ") + from->folder + " to " + to->folder;
  return "";
}

TEST(Layering, RuleTellsUpFromDown) {
  struct Case {
    const char* file;
    const char* header;
    bool angled;
    bool allowed;
  };
  const Case cases[] = {
      {"decoding/a.cpp", "base/output.h", false, true},
      {"decoding/a.cpp", "decoding/b.h", false, true},
      {"decoding/a.cpp", "kanji/run_store.h", false, false},
      {"kanji/a.cpp", "formatter/run_context.h", false, false},
      {"postscript/a.cpp", "kanji/kanji.h", false, true},
      {"kanji/a.cpp", "pages/page_writer.h", false, true},
      {"pages/a.h", "kanji/kanji.h", false, false},
      {"pages/a.h", "base/source_stream.h", false, true},
      {"postscript/a.cpp", "formatter/formats.h", false, false},
      {"base/a.h", "decoding/decoding.h", false, false},
      {"formatter/a.cpp", "postscript/postscript.h", false, true},
      {"formatter/a.cpp", "frontend/message_log.h", false, false},
      {"formatter/a.cpp", "render/render.h", false, false},
      {"render/a.cpp", "formatter/formatter.h", false, true},
      {"frontend/a.cpp", "frontend/spool/cups_spooler.h", false, false},
      {"frontend/spool/a.cpp", "frontend/print_job.h", false, true},
      {"frontend/spool/a.cpp", "render/render.h", false, false},
      {"frontend/a.cpp", "render/render.h", false, true},
      {"frontend/qt/a.cpp", "frontend/spool/cups_spooler.h", false, true},
      {"frontend/spool/a.cpp", "frontend/qt/main_dialog.h", false, false},
      {"programs/a.cpp", "frontend/qt/main_dialog.h", false, true},
      {"formatter/a.cpp", "local.h", false, false},
      {"tools/a.cpp", "base/output.h", false, false},
      {"kanji/a.cpp", "cstdint", true, true},
      {"kanji/a.cpp", "sys/stat.h", true, true},
      {"base/a.cpp", "cups/cups.h", true, false},
      {"formatter/a.cpp", "QString", true, false},
      {"decoding/a.cpp", "fontconfig/fontconfig.h", true, false},
      {"postscript/a.cpp", "ghostscript/iapi.h", true, false},
      {"formatter/a.cpp", "libdeflate.h", true, false},
      {"frontend/a.cpp", "QtCore/QString", true, false},
      {"frontend/qt/a.cpp", "QDialog", true, true},
      {"frontend/qt/a.cpp", "cups/cups.h", true, false},
      {"frontend/spool/a.cpp", "cups/cups.h", true, true},
      {"render/a.cpp", "ghostscript/iapi.h", true, true},
      {"pdf/a.cpp", "render/japanese_font.h", false, true},
      {"pdf/a.cpp", "formatter/formatter.h", false, true},
      {"render/a.cpp", "pdf/pdf.h", false, false},
      {"frontend/a.cpp", "pdf/pdf.h", false, true},
      {"pdf/a.cpp", "hb-subset.h", true, true},
      {"pdf/a.cpp", "libdeflate.h", true, true},
      {"render/a.cpp", "hb.h", true, false},
      {"frontend/a.cpp", "libdeflate.h", true, false},
      {"pdf/a.cpp", "fontconfig/fontconfig.h", true, false},
      {"programs/a.cpp", "QApplication", true, true},
      {"frontend/a.cpp", "getopt.h", true, true},
      {"base/system_windows.cpp", "windows.h", true, true},
      {"base/system_windows.cpp", "io.h", true, true},
      {"programs/tavox.cpp", "windows.h", true, true},
      {"base/system_posix.cpp", "windows.h", true, false},
      {"base/output.cpp", "io.h", true, false},
      {"formatter/a.cpp", "windows.h", true, false},
      {"frontend/a.cpp", "winspool.h", true, false},
      {"frontend/job_files_windows.cpp", "windows.h", true, true},
      {"frontend/job_files_posix.cpp", "windows.h", true, false},
      {"frontend/winspool/a.cpp", "winspool.h", true, true},
      {"frontend/spool/a.cpp", "winspool.h", true, false},
      {"frontend/qt/a.cpp", "windows.h", true, false},
      {"frontend/winspool/a.cpp", "frontend/print_job.h", false, true},
      {"frontend/winspool/a.cpp", "frontend/spool/cups_spooler.h", false, false},
      {"frontend/winspool/a.cpp", "cups/cups.h", true, false},
      {"frontend/a.cpp", "frontend/winspool/winspool_spooler.h", false, false},
      {"frontend/win32/a.cpp", "commdlg.h", true, true},
      {"frontend/win32/a.cpp", "frontend/winspool/winspool_spooler.h", false, true},
      {"frontend/win32/a.cpp", "QDialog", true, false},
      {"frontend/qt/a.cpp", "commdlg.h", true, false},
      {"frontend/winspool/a.cpp", "frontend/win32/main_dialog.h", false, false},
      {"frontend/dialog_rules.cpp", "windows.h", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(violation(c.file, c.header, c.angled).empty(), c.allowed) << c.file << " includes " << c.header;
}


// The includes between the files of the tree: a file's stem (folder and
// name without extension, so that a header and its source are one) to the
// stems of the project headers it includes.
using IncludeGraph = std::map<std::string, std::set<std::string>>;

std::string stemOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string folderOf(const std::string& stem) {
  const std::size_t slash = stem.rfind('/');
  return slash == std::string::npos ? std::string() : stem.substr(0, slash);
}

// A circle of includes between files of one folder, as the list of its
// stems (the first repeated at the end), or empty when there is none.
std::vector<std::string> circleWithinAFolder(const IncludeGraph& graph) {
  std::map<std::string, int> state;  // 1 on the path being followed, 2 done
  std::vector<std::string> path;
  std::vector<std::string> circle;
  std::function<bool(const std::string&)> visit = [&](const std::string& stem) {
    state[stem] = 1;
    path.push_back(stem);
    auto edges = graph.find(stem);
    if (edges != graph.end()) {
      for (const std::string& next : edges->second) {
        if (next == stem || folderOf(next) != folderOf(stem)) continue;
        if (state[next] == 1) {
          circle.assign(std::find(path.begin(), path.end(), next), path.end());
          circle.push_back(next);
          return true;
        }
        if (state[next] == 0 && visit(next)) return true;
      }
    }
    path.pop_back();
    state[stem] = 2;
    return false;
  };
  for (const auto& [stem, edges] : graph)
    if (state[stem] == 0 && visit(stem)) return circle;
  return {};
}

TEST(Layering, CircleRuleFindsCirclesWithinAFolderOnly) {
  struct Case {
    IncludeGraph graph;
    std::vector<std::string> circle;
  };
  const Case cases[] = {
      {{{"frontend/a", {"frontend/b"}}, {"frontend/b", {"frontend/c"}}}, {}},
      {{{"frontend/a", {"frontend/b"}}, {"frontend/b", {"frontend/a"}}}, {"frontend/a", "frontend/b", "frontend/a"}},
      {{{"render/a", {"render/b"}}, {"render/b", {"render/c"}}, {"render/c", {"render/a"}}},
       {"render/a", "render/b", "render/c", "render/a"}},
      {{{"render/a", {"render/a"}}}, {}},  // a source including its own header
      // Through another folder is no circle within one.
      {{{"frontend/a", {"base/x"}}, {"base/x", {"frontend/a"}}}, {}},
      {{{"frontend/spool/a", {"frontend/b"}}, {"frontend/b", {"frontend/spool/a"}}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(circleWithinAFolder(c.graph), c.circle);
}

TEST(Layering, EveryIncludeOfTheTreeKeepsTheRule) {
  const std::filesystem::path source = std::filesystem::path(TAVOX_TEST_DATA_DIR).parent_path() / "src";
  const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  int files = 0;
  IncludeGraph graph;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++files;
    const std::string file = entry.path().lexically_relative(source).generic_string();
    std::ifstream in(entry.path());
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNumber;
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string header = match[2];
      if (match[1] == "\"") graph[stemOf(file)].insert(stemOf(header));
      const std::string why = violation(file, header, match[1] == "<");
      if (why.empty()) continue;
      ADD_FAILURE() << "src/" << file << ":" << lineNumber << " includes " << header << ": " << why;
    }
  }
  ASSERT_GT(files, 0) << "no sources under " << source;
  std::string circle;
  for (const std::string& stem : circleWithinAFolder(graph)) circle += (circle.empty() ? "" : " -> ") + stem;
  EXPECT_EQ(circle, "") << "files of one folder include each other";
}

// What differs on Windows is said in the system layer's Windows half (and
// the programs), never by tests for _WIN32 scattered through the code.
TEST(Layering, WindowsTestsStayInTheSystemLayer) {
  const std::filesystem::path source = std::filesystem::path(TAVOX_TEST_DATA_DIR).parent_path() / "src";
  const std::regex windowsTest(R"(^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b_WIN(32|64)\b)");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string file = entry.path().lexically_relative(source).generic_string();
    if (isWindowsLayer(file)) continue;
    std::ifstream in(entry.path());
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNumber;
      if (std::regex_search(line, windowsTest)) ADD_FAILURE() << "src/" << file << ":" << lineNumber << ": " << line;
    }
  }
}

// A program's main lives in src/programs, never inside a library's folder.
TEST(Layering, ProgramsLiveApart) {
  const std::filesystem::path source = std::filesystem::path(TAVOX_TEST_DATA_DIR).parent_path() / "src";
  const std::regex mainFunction(R"(^\s*int\s+main\s*\()");
  int programs = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    const std::string file = entry.path().lexically_relative(source).generic_string();
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, mainFunction)) continue;
      if (file.rfind("programs/", 0) == 0) ++programs;
      else ADD_FAILURE() << "src/" << file << " defines main outside src/programs";
    }
  }
  EXPECT_GT(programs, 0) << "no program found under src/programs";
}

}  // namespace
