// The options of one formatter run: what the option parser fills in, read
// only afterwards, and the values derived from them for each layer.
#pragma once

#include "base/output.h"
#include "decoding/decoding.h"
#include "kanji/kanji.h"
#include "postscript/postscript.h"

namespace tavox {

struct FormatterOptions {
  PageFormat format = PageFormat::Portrait120;  // -c80 -c100 -c120 -c2 -y -y1 -y2
  InputCode inputCode = InputCode::ShiftJis;    // -sjis, -euc, -utf8
  // An option named the input code; otherwise each source that is UTF-8 by
  // its start is read as UTF-8, and any other as inputCode says.
  bool inputCodeGiven = false;
  int tabWidth = 8;                             // -tN, 1..20
  bool lineNumbers = true;                      // -nl turns them off
  bool header = true;                           // -nh
  bool a4Tray = true;                           // -nt
  bool formFeedEndsPage = false;                // -l
  bool formatPostScript = false;                // -ps: PostScript on standard input is formatted too
  bool contents = false;                        // -m: a table of contents after the files
  bool pageNumbers = false;                     // -pageN, -m
  int firstPageOffset = 0;                      // -pageN: the first page is numbered N
  TimesFont pageNumberFont = TimesFont::Bold;   // -m0..-m3
  CourierFont bodyFont = CourierFont::Regular;  // -f0..-f3
  bool joinRuledLines = false;                  // -k
  int ruleAdjustment = 0;                       // -kN: thin strokes widened by N
  bool extraLineSpace = false;                  // -space: ten lines fewer per page
  int dashWidth = 4;                            // -dN, 1..9
  bool logo = false;                            // -bFILE loaded

  int lineNumberWidth() const { return lineNumbers ? 5 : 0; }
};

// What each layer reads of the options.
DecodingOptions decodingOptions(const FormatterOptions& options);
RunPlacement runPlacement(const FormatterOptions& options);
PageStyle pageStyle(const FormatterOptions& options, const Bitmap& logo);

// The options of the table of contents: its file is Shift-JIS text, set
// without numbers, header, logo or form feeds, on the plain format of the
// run's kind (portrait formats on -c80, left/right halves as two-up).
FormatterOptions contentsPassOptions(const FormatterOptions& options);

struct ParsedArguments {
  FormatterOptions options;
  bool valid = true;                          // false: the run ends with the usage banner
  const char* optionNotUnderstood = nullptr;  // the element that made it invalid
  bool anyFileArgument = false;
  bool logoFailed = false;                    // a -bFILE did not load (and said why)
  // The index of the element "--", after which every element is a file
  // name, even one that begins with "-"; the element count when there is none.
  int optionsEnd = 0;

  // True when element i of the vector parsed names a file.
  bool namesFile(int i, const char* element) const {
    return i > optionsEnd || (i < optionsEnd && element[0] != '-');
  }
};

// Applies the options of elements 1..count-1 in order, up to a "--". A
// -bFILE loads its picture into `logo`; warnings and load failures go to
// `messages`, and a failed load is noted in the result.
ParsedArguments parseOptions(int count, const char* const* vector, MessageSink& messages, Bitmap& logo);

}  // namespace tavox
