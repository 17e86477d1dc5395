// The document frame: prologue, sheet ends, the contents pass's line count
// and the trailer.
#include "postscript/postscript.h"

namespace tavox {

namespace {

// Both tables are indexed by an enum value cast to int, so their order must follow that of the
// enumerators.
constexpr const char* kTimesFontNames[4] = {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic"};
constexpr const char* kCourierFontNames[4] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};

// The procedure centres its string at run time, with the baseline 24 points up. On a frame 842
// wide, a string 12 wide starts at (421 - 12) / 2 = 204.5 in the left half, and at 625.5 in the
// right.
void writePageNumberProcedure(DocumentSink& doc, const char* name, const char* font, bool rightHalf,
                              bool halfWidth) {
  doc.printf("/%s {/str exch def newpath\n", name);
  doc.printf("\t/%s findfont 12 scalefont setfont\n", font);
  doc.put(halfWidth ? "\tframeWidth 2 div\n" : "\tframeWidth\n");
  doc.put("\tstr stringwidth pop sub 2 div\n");
  if (rightHalf) doc.put("\tframeWidth 2 div add\n");
  doc.put("\t24 moveto str show} def\n");
}

}  // namespace

void writePrologue(DocumentSink& doc, DocumentFrame& frame, const PageStyle& style, int lineCount) {
  // Later calls write nothing and their line count is ignored; writeLineCount is what changes it
  // afterwards.
  if (frame.prologueWritten) return;
  frame.prologueWritten = true;
  frame.declaredLineCount = lineCount;
  doc.put("%!PS-Adobe-1.0\n");
  if (style.a4Tray) doc.put("statusdict /a4tray known { statusdict begin a4tray end } if\n");
  doc.put("save /original_state exch def\n");
  doc.put("clear initgraphics erasepage\n");
  doc.printf("/lineCount %d def\n", lineCount);
  // DefPitch divides by lineCount, which must therefore be defined first and not be 0. With a
  // height of 842 and 66 lines, uppos is 799.9 and linePitch about 11.48. `height` starts one
  // pitch above uppos, so that the first NextLine lands on uppos itself.
  doc.put("/DefPitch {\n"
          "\tclippath pathbbox\n"
          "\t\t/frameHeight exch def\n"
          "\t\t/frameWidth  exch def\n"
          "\t\tpop pop\n"
          "\tframeHeight 0.95 mul /uppos exch def\n"
          "\tframeHeight 0.90 mul lineCount div /linePitch exch def\n"
          "\t/height uppos linePitch add def\n"
          "\t} def\n"
          "DefPitch\n"
          "/NextLine {height linePitch sub /height exch def\n"
          " 0 height moveto} def\n");
  // The standard encoding shows 0x27 and 0x60 as curly quotes; a listing
  // must show the straight quote and the grave accent the file holds. The
  // body and header faces are copied once with those two codes changed.
  doc.put("/StraightQuotes {findfont dup length dict begin\n"
          "\t{1 index /FID ne {def} {pop pop} ifelse} forall\n"
          "\t/Encoding Encoding 256 array copy\n"
          "\tdup 39 /quotesingle put dup 96 /grave put def\n"
          "\tcurrentdict end definefont pop} def\n");
  const char* body = courierFontName(style.bodyFont);
  doc.printf("/%s-Straight /%s StraightQuotes\n", body, body);
  doc.put("/Times-Bold-Straight /Times-Bold StraightQuotes\n");
  const bool leftRight = style.arrangement() == SheetArrangement::LeftRight;
  if (style.logo != nullptr) {
    const int logoWidth = style.logo->width;
    writeOutBitmap(doc, *style.logo);
    if (leftRight) {
      // The image matrix paints one pixel per point, so the width in pixels can be taken from
      // points. A logo 48 wide on a frame 842 wide starts at 421 - 72 = 349 and ends 24 points
      // short of the middle.
      doc.printf("/Bitmap0 {save frameWidth 2 div %d sub\n", logoWidth + 24);
      doc.put("\t24 translate OutBitmap restore}def\n");
      doc.printf("/Bitmap1 {save frameWidth %d sub\n", kLandscapeHalves[0] + logoWidth + 24);
    } else {
      doc.printf("/Bitmap {save frameWidth %d sub\n", logoWidth + 24);
    }
    // Finishes whichever definition is still open, Bitmap1 or Bitmap.
    doc.put("\t24 translate OutBitmap restore}def\n");
  }
  if (style.pageNumbers) {
    const char* font = kTimesFontNames[static_cast<int>(style.pageNumberFont)];
    if (leftRight) {
      writePageNumberProcedure(doc, "Page0", font, false, true);
      writePageNumberProcedure(doc, "Page1", font, true, true);
    } else {
      writePageNumberProcedure(doc, "Page", font, false, false);
    }
  }
}

const char* courierFontName(CourierFont font) { return kCourierFontNames[static_cast<int>(font)]; }

void writeShowpage(DocumentSink& doc) { doc.put("showpage\n"); }

// This redefines lineCount only; linePitch keeps its value until DefPitch is run again.
void writeLineCount(DocumentSink& doc, DocumentFrame& frame, int lineCount) {
  frame.declaredLineCount = lineCount;
  doc.printf("/lineCount %d def\n", lineCount);
}

void writeTrailer(DocumentSink& doc, const DocumentFrame& frame, SheetArrangement arrangement, int pages) {
  // Without the prologue there is no original_state to restore.
  if (!frame.prologueWritten) return;
  doc.put("%%Trailer\n");
  // Two pages share a LeftRight sheet and an odd last page takes one alone: 5 pages make 3 sheets.
  const int sheets = arrangement == SheetArrangement::LeftRight ? (pages + 1) / 2 : pages;
  doc.printf("%%%%Pages: %d\n", sheets);
  doc.put("original_state restore\n");
}

// For text inside a PostScript (...) string, where a bare parenthesis could end or nest the string
// and a backslash starts an escape: f(x) becomes f\(x\). Other bytes pass unchanged.
void putEscaped(DocumentSink& doc, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') doc.put('\\');
    doc.put(c);
  }
}

}  // namespace tavox
