// The options and run state of one formatter run. Every field starts at its
// default for each run; nothing here outlives the run that owns it.
#pragma once

#include <cstdint>
#include <vector>

namespace tavox {

// Index into the geometry tables (see formats.h).
using LayoutIndex = int;

struct FormatterSettings {
  int tabWidth = 8;
  int noLineNumbers = 0;
  int lineNumberWidth = 5;
  int noHeader = 0;
  int useFormFeed = 0;
  int psFlag = 0;
  int landscape = 0;
  int landscapeMode = 0;  // 0 two-up, 1 wide, 2 left/right
  int sjisInput = 1;      // 1 Shift-JIS, 0 EUC
  int utf8Input = 0;      // 1 UTF-8, whatever sjisInput says
  // An option named the input code; otherwise each source that is UTF-8 by
  // its start is read as UTF-8, and any other as sjisInput says.
  bool inputCodeGiven = false;
  int a4Tray = 1;
  int makeContents = 0;
  int pageNumbering = 0;
  int firstPageOffset = 0;
  int contentsFont = 2;
  int bodyFont = 0;
  int connectKeisen = 0;
  int keisenAdjust = 0;
  int bitmapLoaded = 0;
  int extraLineSpace = 0;
  int dashWidth = 4;
  LayoutIndex layout = 2;
  int prologueWritten = 0;
  int bitmapWidth = 48;
  int bitmapHeight = 0;
  std::vector<std::uint8_t> bitmapBytes;  // rows top to bottom, (width+7)/8 per row
  int scaleDivisor = 6;
  int totalPages = 0;
};

}  // namespace tavox
