// The page formats: how pages are put on sheets, their grids of columns and
// lines, what ends a sheet and the numbers a page shows.
#pragma once

namespace tavox {

// The seven formats a run can choose (-c80, -c100, -c120, -c2, -y, -y1, -y2).
enum class PageFormat { Portrait80, Portrait100, Portrait120, PortraitTwoUp, LandscapeTwoUp, Wide, LeftRight };

// How pages are put on sheets.
enum class SheetArrangement {
  Portrait,        // one upright page per sheet
  PortraitTwoUp,   // two upright half pages side by side
  LandscapeTwoUp,  // the sheet turned, two pages side by side
  Wide,            // the sheet turned, one page across it
  LeftRight,       // as LandscapeTwoUp, the halves numbered as pages of their own
};

struct FormatGrid {
  SheetArrangement arrangement;
  int columns;
  int lines;         // nominal lines per page
  int scaleDivisor;  // the body is drawn at 4 / scaleDivisor
};

inline constexpr FormatGrid kFormatGrids[] = {
    {SheetArrangement::Portrait, 80, 70, 4},         {SheetArrangement::Portrait, 100, 90, 5},
    {SheetArrangement::Portrait, 120, 100, 6},       {SheetArrangement::PortraitTwoUp, 80, 130, 8},
    {SheetArrangement::LandscapeTwoUp, 80, 70, 6},   {SheetArrangement::Wide, 180, 70, 6},
    {SheetArrangement::LeftRight, 80, 70, 6},
};

constexpr const FormatGrid& gridOf(PageFormat format) { return kFormatGrids[static_cast<int>(format)]; }
constexpr SheetArrangement arrangementOf(PageFormat format) { return gridOf(format).arrangement; }

// Where a sheet's halves begin, in PostScript units from the frame's left.
inline constexpr int kPortraitLeftEdge[3] = {66, 72, 72};  // -c80, -c100, -c120
inline constexpr int kPortraitTwoUpHalves[2] = {48, 270};
inline constexpr int kLandscapeHalves[2] = {54, 378};

// The numbers the page loop works with.
struct PageGeometry {
  int nominalLines;         // source lines a page holds when none wraps
  int displayLinesPerPage;  // room for wrapped lines too; the prologue's lineCount
  int keepWindow;           // lines looked ahead to keep a wrapped line on one page
  int columns;
  int lookAheadCapacity;
};

constexpr PageGeometry pageGeometry(PageFormat format, bool extraLineSpace) {
  const FormatGrid& grid = gridOf(format);
  const bool twoUp = grid.arrangement == SheetArrangement::PortraitTwoUp;
  PageGeometry g{};
  g.nominalLines = grid.lines - (extraLineSpace ? 10 : 0);
  g.displayLinesPerPage = twoUp ? g.nominalLines + 10 : g.nominalLines * 11 / 10;
  g.keepWindow = g.nominalLines / 10;
  g.columns = grid.columns;
  g.lookAheadCapacity = twoUp ? 11 : grid.lines / 10 + 1;
  return g;
}

// Whether a file's count is of sheets (two pages to a sheet) rather than pages.
constexpr bool countsSheets(SheetArrangement arrangement) {
  return arrangement == SheetArrangement::PortraitTwoUp || arrangement == SheetArrangement::LandscapeTwoUp;
}

// Where a page stands: what the run's earlier files counted (pages, or
// sheets where the count is of sheets) and the page's index in its file.
struct SheetPosition {
  int before = 0;
  int pageIndex = 0;
};

// Whether the page at `position` completes its sheet. A two-up file's last
// page ends its sheet even as a left half; left/right halves run on across
// files.
constexpr bool endsSheet(SheetArrangement arrangement, SheetPosition position, bool endOfInput) {
  switch (arrangement) {
    case SheetArrangement::Portrait:
    case SheetArrangement::Wide:
      return true;
    case SheetArrangement::PortraitTwoUp:
    case SheetArrangement::LandscapeTwoUp:
      return position.pageIndex % 2 == 1 || endOfInput;
    case SheetArrangement::LeftRight:
      return (position.before + position.pageIndex) % 2 == 1;
  }
  return true;
}

// The numbers a page shows, counted from 1: `header`, the one its header
// line shows after "page " (0 on a two-up sheet's right half, which has no
// header of its own); `sheet`, the one the page numbers (-page, -m) show
// under it before the first page's offset is added (0 where the page shows
// none: the right half of a two-up sheet). The left/right halves number
// themselves each.
struct PageNumbers {
  int header = 0;
  int sheet = 0;
};

constexpr PageNumbers pageNumbersOf(SheetArrangement arrangement, SheetPosition position) {
  switch (arrangement) {
    case SheetArrangement::Portrait:
    case SheetArrangement::Wide:
    case SheetArrangement::LeftRight:
      return {position.pageIndex + 1, position.before + position.pageIndex + 1};
    case SheetArrangement::PortraitTwoUp:
    case SheetArrangement::LandscapeTwoUp:
      break;
  }
  if (position.pageIndex % 2 == 1) return {};
  return {position.pageIndex / 2 + 1, position.before + position.pageIndex / 2 + 1};
}

// Whether the page at `position` is the left half of a sheet shared with another page.
constexpr bool isLeftHalf(SheetArrangement arrangement, SheetPosition position) {
  switch (arrangement) {
    case SheetArrangement::PortraitTwoUp:
    case SheetArrangement::LandscapeTwoUp:
      return position.pageIndex % 2 == 0;
    case SheetArrangement::LeftRight:
      return (position.before + position.pageIndex) % 2 == 0;
    case SheetArrangement::Portrait:
    case SheetArrangement::Wide:
      break;
  }
  return false;
}

// Whether the page at `position` begins a sheet: a page that has the sheet
// to itself, or a left half.
constexpr bool beginsSheet(SheetArrangement arrangement, SheetPosition position) {
  return arrangement == SheetArrangement::Portrait || arrangement == SheetArrangement::Wide ||
         isLeftHalf(arrangement, position);
}

}  // namespace tavox
