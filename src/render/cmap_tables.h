// What the CMaps of the Japanese fonts say, read from poppler-data's files
// (Ghostscript's own CMap resources are these same files).
#pragma once

#include <set>
#include <string>

namespace tavox::render {

// Whether a CMap of that name is installed.
bool knownCMap(const std::string& name);

// Whether a CMap's codes are the UCS-2 codes of its characters (UniJIS-...).
bool isUnicodeCMap(const std::string& name);

struct CMapTables {
  // PostScript dictionary, character code -> <UTF-16BE>: the codes of all
  // the CMaps (one byte for Hankaku, two for H, so they do not meet; where
  // codes of two CMaps do, the first keeps them).
  std::string unicodeMap;
  // The same for the Unicode CMaps, whose codes are their characters: each
  // code to itself. Empty when the document uses none.
  std::string unicodeCodesMap;
  // PostScript arrays of first and last CIDs of ranges: the CIDs of
  // two-byte codes, which take a full cell, and of one-byte codes, a half.
  std::string fullWidthCids;
  std::string halfWidthCids;
};

CMapTables cmapTables(const std::set<std::string>& cmaps);

}  // namespace tavox::render
