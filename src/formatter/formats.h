// The page geometries and the numbers the page loop derives from them.
#pragma once

#include "formatter/settings.h"

namespace tavox {

inline constexpr int columnsTable[5] = {80, 100, 120, 80, 180};
inline constexpr int linesTable[5] = {70, 90, 100, 130, 70};
inline constexpr int portraitOffsets[4] = {66, 72, 72, 48};  // layout 3: left half
inline constexpr int portraitRightHalfOffset = 270;
inline constexpr int halfOffsets[2] = {54, 378};

struct PageGeometry {
  int nominalLines;         // L
  int displayLinesPerPage;  // D, also the prologue's lineCount
  int keepWindow;
  int columns;
  int lookAheadCapacity;
};

inline PageGeometry pageGeometry(const FormatterSettings& s) {
  PageGeometry g{};
  int lines = linesTable[s.layout];
  g.nominalLines = lines - (s.extraLineSpace == 1 ? 10 : 0);
  g.displayLinesPerPage = s.layout == 3 ? g.nominalLines + 10 : g.nominalLines * 11 / 10;
  g.keepWindow = g.nominalLines / 10;
  g.columns = columnsTable[s.layout];
  g.lookAheadCapacity = s.layout == 3 ? 11 : lines / 10 + 1;
  return g;
}

// The number printed for page (or sheet) `n` of the run, counted from 1:
// firstPageOffset + n, in a type wide enough that a first page number near
// the largest int still counts on instead of wrapping.
inline long long printedPageNumber(const FormatterSettings& s, int n) {
  return static_cast<long long>(s.firstPageOffset) + n;
}

// Whether this page loop counts sheets (two-up formats) rather than pages.
inline bool countsSheets(const FormatterSettings& s) {
  return s.layout == 3 || (s.landscape == 1 && s.landscapeMode == 0);
}

}  // namespace tavox
