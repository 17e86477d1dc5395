/*
 * Turns the CMap and CID to character files under /usr/share/poppler into PostScript text:
 * dictionaries from character code to UTF-16BE hex, and arrays of CID ranges. cmapTables drives
 * the work: it loads the CID table afresh on each call, reads every named CMap into a code to CID
 * map, and joins the two through the CID. Unicode CMaps skip that join, since their codes already
 * are characters. A data file that cannot be opened adds no entries and raises no error.
 */
#include "render/cmap_tables.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

namespace tavox::render {

namespace {

constexpr const char* kCMapDir = "/usr/share/poppler/cMap/Adobe-Japan1/";
constexpr const char* kCidToUnicode = "/usr/share/poppler/cidToUnicode/Adobe-Japan1";
// Adobe's own CID to UCS-2 CMap, for the CIDs that poppler-data's table
// leaves without a character (the full-width quotes ‘ ’ “ ”, CIDs 670-673).
constexpr const char* kCidToUcs2 = "/usr/share/poppler/cMap/Adobe-Japan1/Adobe-Japan1-UCS2";
// The full-width blank, which poppler-data's table gives as an em space.
constexpr int kIdeographicSpaceCid = 633;

// Gives -1 at the first character that is not a hex digit, a trailing carriage return included. An
// empty string gives 0.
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

// The character of a "<XXXX>" or "<D8xxDCxx>" UTF-16 destination; 0 for
// anything else (a sequence of characters).
std::uint32_t utf16Scalar(std::string_view word) {
  if (word.size() < 2 || word.front() != '<' || word.back() != '>') return 0;
  word = word.substr(1, word.size() - 2);
  if (word.size() == 4) {
    int unit = hexValue(word);
    // The test for a positive unit drops both U+0000 and the -1 of bad hex; a lone surrogate is no
    // character either.
    return unit > 0 && (unit < 0xD800 || unit > 0xDFFF) ? static_cast<std::uint32_t>(unit) : 0;
  }
  if (word.size() == 8) {
    int high = hexValue(word.substr(0, 4)), low = hexValue(word.substr(4));
    // For <D842DFB7>: 0x42 shifted by 10 is 0x10800, plus 0x3B7 and 0x10000 makes U+20BB7.
    if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF)
      return 0x10000 + ((static_cast<std::uint32_t>(high) - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
  }
  return 0;
}

// Fills the CIDs of `table` that have no character from the UCS-2 CMap.
void fillFromUcs2(std::vector<std::uint32_t>& table) {
  std::ifstream in(kCidToUcs2);
  std::string line;
  enum { None, Char, Range } section = None;
  auto fill = [&](int cid, std::uint32_t scalar) {
    // Only empty slots are written, so the first table's characters win and the table never grows.
    // CID 0 and the -1 of bad hex are passed over.
    if (cid > 0 && static_cast<std::size_t>(cid) < table.size() && table[cid] == 0) table[cid] = scalar;
  };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string a, b, c;
    words >> a >> b >> c;
    // The section's entry count comes first on its opening line, so the keyword is the second
    // word.
    if (b == "beginbfchar") section = Char;
    else if (b == "beginbfrange") section = Range;
    else if (a == "endbfchar" || a == "endbfrange") section = None;
    else if (section == Char && a.size() == 6 && a.front() == '<') {
      fill(hexValue(std::string_view(a).substr(1, 4)), utf16Scalar(b));
    } else if (section == Range && a.size() == 6 && b.size() == 6 && a.front() == '<' && b.front() == '<') {
      // A range's destination counts up with its CIDs.
      int first = hexValue(std::string_view(a).substr(1, 4)), last = hexValue(std::string_view(b).substr(1, 4));
      std::uint32_t scalar = utf16Scalar(c);
      // <0010> <0012> <0041> gives CIDs 16, 17 and 18 the characters 0x41, 0x42 and 0x43. A
      // destination in brackets reads as 0, which skips the range.
      for (int cid = first; scalar != 0 && first >= 0 && cid <= last; ++cid) fill(cid, scalar + static_cast<std::uint32_t>(cid - first));
    }
  }
}

// CID -> Unicode scalar (0: none), one line per CID.
std::vector<std::uint32_t> loadCidToUnicode() {
  std::vector<std::uint32_t> table;
  std::ifstream in(kCidToUnicode);
  std::string line;
  while (std::getline(in, line)) {
    int value = hexValue(line);
    // The line's position is the CID, so an unreadable line must still take a slot, or all later
    // CIDs would shift.
    table.push_back(value < 0 ? 0 : static_cast<std::uint32_t>(value));
  }
  // Must follow the loop: it fills only CIDs within the table's length.
  fillFromUcs2(table);
  return table;
}

// Code -> CID of a CMap file and the CMaps it uses.
void loadCMap(const std::string& name, std::map<int, int>& codes, int depth = 0) {
  std::ifstream in(kCMapDir + name);
  // The named file has depth 0, so four levels of usecmap below it are read; the limit also ends a
  // cycle.
  if (!in || depth > 4) return;
  std::string line;
  enum { None, Range, Char } section = None;
  std::string previous;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string a, b, c;
    words >> a >> b >> c;
    if (b == "usecmap" && a.size() > 1 && a[0] == '/') {
      // The used CMap goes into the same map, and entries read after this line overwrite its
      // codes.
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
        // <2121> <217e> 633 maps 0x2121 to 633, 0x2122 to 634 and so on to 0x217e, 726. Bad hex at
        // either end leaves the loop empty.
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
    // The reverse of utf16Scalar: 0x20BB7 becomes 0x10BB7, which splits into D842 and DFB7.
    scalar -= 0x10000;
    unit(0xD800 + (scalar >> 10));
    unit(0xDC00 + (scalar & 0x3FF));
  } else {
    unit(scalar);
  }
}

// "[first last first last ...]" of the CIDs in `cids`.
std::string rangesOf(const std::set<int>& cids) {
  std::string out = "[";
  // The inner loop advances the iterator, past the whole run: {1, 2, 3, 7} gives "[1 3 7 7]", and
  // an empty set "[]".
  for (auto it = cids.begin(); it != cids.end();) {
    int first = *it, last = first;
    while (++it != cids.end() && *it == last + 1) ++last;
    out += std::to_string(first) + " " + std::to_string(last) + (it == cids.end() ? "" : " ");
  }
  return out + "]";
}

}  // namespace

bool isUnicodeCMap(const std::string& name) { return name.rfind("Uni", 0) == 0; }

bool knownCMap(const std::string& name) {
  // The name is appended to the directory path, so a slash or a leading dot is refused to keep the
  // lookup to that directory's own entries.
  if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return false;
  return ::access((kCMapDir + name).c_str(), R_OK) == 0;
}

CMapTables cmapTables(const std::set<std::string>& cmaps) {
  std::vector<std::uint32_t> cidToUnicode = loadCidToUnicode();
  std::map<int, std::uint32_t> unicodeOf;
  std::set<int> full, half, identity;
  for (const std::string& cmap : cmaps) {
    std::map<int, int> codes;
    loadCMap(cmap, codes);
    // A Unicode CMap's codes are the characters themselves; they would meet
    // H's two-byte codes, so its font gets a map of its own (see fontProlog).
    // Its characters are each placed on their own: their widths stay.
    if (isUnicodeCMap(cmap)) {
      for (auto [code, cid] : codes) {
        if (cid > 0 && code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF)) identity.insert(code);
      }
      continue;
    }
    for (auto [code, cid] : codes) {
      // The code's value alone decides its width below: above 0xFF is full, the rest half.
      if (cid <= 0) continue;
      (code > 0xFF ? full : half).insert(cid);
      // Comes after the width is recorded, so a CID beyond the table still gets its cell, only no
      // character.
      if (static_cast<std::size_t>(cid) >= cidToUnicode.size()) continue;
      std::uint32_t scalar = cid == kIdeographicSpaceCid ? 0x3000 : cidToUnicode[cid];
      // emplace keeps the entry already there, so where codes meet, the CMap whose name sorts
      // first wins.
      if (scalar != 0) unicodeOf.emplace(code, scalar);
    }
  }
  CMapTables tables;
  tables.unicodeMap = "<<\n";
  // Code 0x2121 with CID 633 comes out as "8481 <3000>".
  for (auto [code, scalar] : unicodeOf) {
    tables.unicodeMap += std::to_string(code);
    tables.unicodeMap += " <";
    appendUtf16Hex(tables.unicodeMap, scalar);
    tables.unicodeMap += ">\n";
  }
  tables.unicodeMap += ">>";
  // Left empty otherwise, which japaneseFontSetup takes as the sign to define no
  // Ryumin-Light-Unicode.
  if (!identity.empty()) {
    tables.unicodeCodesMap = "<<\n";
    for (int code : identity) {
      tables.unicodeCodesMap += std::to_string(code);
      tables.unicodeCodesMap += " <";
      appendUtf16Hex(tables.unicodeCodesMap, static_cast<std::uint32_t>(code));
      tables.unicodeCodesMap += ">\n";
    }
    tables.unicodeCodesMap += ">>";
  }
  // A CID reached by both kinds of code is in both arrays; kMendWidths applies the half widths
  // last, so those stay.
  tables.fullWidthCids = rangesOf(full);
  tables.halfWidthCids = rangesOf(half);
  return tables;
}

}  // namespace tavox::render
