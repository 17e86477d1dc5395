#include "render/font_prolog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace tavox::render {

namespace {

// The CMaps and the CID-to-Unicode table of Adobe-Japan1, as poppler-data
// installs them; Ghostscript's own CMap resources are these same files.
constexpr const char* kCMapDir = "/usr/share/poppler/cMap/Adobe-Japan1/";
constexpr const char* kCidToUnicode = "/usr/share/poppler/cidToUnicode/Adobe-Japan1";
constexpr std::string_view kFamily = "Ryumin-Light";
// The full-width blank, which poppler-data's table gives as an em space.
constexpr int kIdeographicSpaceCid = 633;

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.';
}

bool knownCMap(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return false;
  return ::access((kCMapDir + name).c_str(), R_OK) == 0;
}

// Collects the CMap names that follow the family name in `text`; a name
// that runs to the end of the text is left for the next chunk.
std::size_t collectNames(std::string_view text, bool atEnd, std::set<std::string>& cmaps) {
  std::size_t from = 0, resume = text.size();
  while ((from = text.find(kFamily, from)) != std::string_view::npos) {
    std::size_t start = from + kFamily.size();
    std::size_t end = start;
    while (end < text.size() && isNameChar(text[end])) ++end;
    if (end == text.size() && !atEnd) {
      resume = from;
      break;
    }
    if (end > start + 1 && (text[start] == '-' || text[start] == '.')) {
      std::string name(text.substr(start + 1, end - start - 1));
      if (knownCMap(name)) cmaps.insert(name);
    }
    from = end;
  }
  if (resume == text.size() && !atEnd) {
    // Keep a tail that may hold the start of the family name.
    resume = text.size() > kFamily.size() ? text.size() - kFamily.size() : 0;
  }
  return resume;
}

std::string escapeString(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

int hexValue(std::string_view hex) {
  int value = 0;
  for (char c : hex) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// CID -> Unicode scalar (0: none), one line per CID.
std::vector<std::uint32_t> loadCidToUnicode() {
  std::vector<std::uint32_t> table;
  std::ifstream in(kCidToUnicode);
  std::string line;
  while (std::getline(in, line)) {
    int value = hexValue(line);
    table.push_back(value < 0 ? 0 : static_cast<std::uint32_t>(value));
  }
  return table;
}

// Code -> CID of a CMap file and the CMaps it uses.
void loadCMap(const std::string& name, std::map<int, int>& codes, int depth = 0) {
  std::ifstream in(kCMapDir + name);
  if (!in || depth > 4) return;
  std::string line;
  enum { None, Range, Char } section = None;
  std::string previous;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string a, b, c;
    words >> a >> b >> c;
    if (b == "usecmap" && a.size() > 1 && a[0] == '/') {
      loadCMap(a.substr(1), codes, depth + 1);
    } else if (b == "begincidrange") {
      section = Range;
    } else if (b == "begincidchar") {
      section = Char;
    } else if (a == "endcidrange" || a == "endcidchar") {
      section = None;
    } else if (section != None && a.size() > 2 && a.front() == '<' && a.back() == '>') {
      int first = hexValue(std::string_view(a).substr(1, a.size() - 2));
      if (section == Range && b.size() > 2 && b.front() == '<' && b.back() == '>') {
        int last = hexValue(std::string_view(b).substr(1, b.size() - 2));
        int cid = std::atoi(c.c_str());
        for (int code = first; first >= 0 && code <= last; ++code) codes[code] = cid + code - first;
      } else if (section == Char && first >= 0) {
        codes[first] = std::atoi(b.c_str());
      }
    }
  }
}

void appendUtf16Hex(std::string& out, std::uint32_t scalar) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto unit = [&](std::uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(u >> shift) & 15];
  };
  if (scalar >= 0x10000) {
    scalar -= 0x10000;
    unit(0xD800 + (scalar >> 10));
    unit(0xDC00 + (scalar & 0x3FF));
  } else {
    unit(scalar);
  }
}

// The GlyphNames2Unicode dictionary of the CIDFont, which pdfwrite turns
// into the fonts' ToUnicode maps: the character code of the composite font
// (not the CID) to UTF-16 text. The CMaps the formatter uses have codes
// of different lengths (one byte for Hankaku, two for H), so one map serves
// all of them; where codes of two CMaps meet, the first CMap keeps them.
std::string unicodeMap(const std::set<std::string>& cmaps) {
  std::vector<std::uint32_t> cidToUnicode = loadCidToUnicode();
  std::map<int, std::uint32_t> unicodeOf;
  for (const std::string& cmap : cmaps) {
    std::map<int, int> codes;
    loadCMap(cmap, codes);
    for (auto [code, cid] : codes) {
      if (cid < 0 || static_cast<std::size_t>(cid) >= cidToUnicode.size()) continue;
      std::uint32_t scalar = cid == kIdeographicSpaceCid ? 0x3000 : cidToUnicode[cid];
      if (scalar != 0) unicodeOf.emplace(code, scalar);
    }
  }
  std::string out = "<<\n";
  for (auto [code, scalar] : unicodeOf) {
    out += std::to_string(code);
    out += " <";
    appendUtf16Hex(out, scalar);
    out += ">\n";
  }
  out += ">>";
  return out;
}

}  // namespace

bool japaneseFontCMaps(const std::string& documentPath, std::set<std::string>& cmaps,
                       std::string& error) {
  int fd = ::open(documentPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the document " + documentPath + ": " + std::strerror(errno);
    return false;
  }
  constexpr std::size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::size_t kept = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer.get() + kept, kChunk - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the document " + documentPath + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    std::size_t size = kept + static_cast<std::size_t>(n);
    bool atEnd = n == 0;
    std::size_t resume = collectNames(std::string_view(buffer.get(), size), atEnd, cmaps);
    if (atEnd) break;
    kept = size - resume;
    if (kept > 256) kept = 0;  // no font name is that long
    std::memmove(buffer.get(), buffer.get() + size - kept, kept);
  }
  ::close(fd);
  return true;
}

std::string cidFontMap(const FontFile& font) {
  return "/TavoxMincho << /FileType /TrueType /Path (" + escapeString(font.path) +
         ") /SubfontID " + std::to_string(font.faceIndex) + " /CSI [(Japan1) 6] >> ;\n";
}

std::string fontProlog(const std::set<std::string>& cmaps, const std::string& pageMarker) {
  std::string out =
      "% Each page's end, for the renderer's progress.\n"
      "<< /EndPage { exch pop dup 2 ne { (" + escapeString(pageMarker) +
      "\\n) print flush } if 2 ne } bind >> setpagedevice\n";
  if (cmaps.empty()) return out;
  out +=
      "% Ryumin-Light from the installed font. Every glyph advances exactly its\n"
      "% cell, as in the printers' own font: one em for the full-width CIDs, half an\n"
      "% em for the half-width ones, whatever widths the substitute gives them.\n"
      "/TavoxMincho /CIDFont findresource\n"
      "dup length 2 add dict begin\n"
      "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
      "  /CDevProc {\n"
      "    dup 633 ge { pop 1 true } { 231 ge { 0.5 true } { false } ifelse } ifelse\n"
      "    { 11 -1 roll pop 10 1 roll } if\n"
      "  } bind def\n"
      "  /FontInfo 1 dict dup /GlyphNames2Unicode\n" +
      unicodeMap(cmaps) +
      "\n  put def\n"
      "  currentdict\n"
      "end\n"
      "/Ryumin-Light exch /CIDFont defineresource pop\n";
  for (const std::string& cmap : cmaps) {
    // The formatter names the half-width font with a dot; the usual name has a hyphen.
    for (const char* joint : {"-", "."})
      out += "/" + std::string(kFamily) + joint + cmap + " /" + cmap +
             " [/Ryumin-Light /CIDFont findresource] composefont pop\n";
  }
  return out;
}

}  // namespace tavox::render
