// The document frame: prologue, sheet ends, the contents pass's line count
// and the trailer.
#include "formatter/formats.h"
#include "formatter/run_context.h"
#include "postscript/postscript.h"

namespace tavox {

const char* const timesFontNames[4] = {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic"};
const char* const courierFontNames[4] = {"Courier", "Courier-Bold", "Courier-Oblique",
                                         "Courier-BoldOblique"};

namespace {

bool leftRightMode(const FormatterSettings& s) { return s.landscape == 1 && s.landscapeMode == 2; }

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

void writePrologue(RunContext& run, int lineCount) {
  FormatterSettings& s = run.settings;
  if (s.prologueWritten == 1) return;
  s.prologueWritten = 1;
  run.documentLineCount = lineCount;
  DocumentSink& doc = run.doc;
  doc.put("%!PS-Adobe-1.0\n");
  if (s.a4Tray == 1) doc.put("statusdict /a4tray known { statusdict begin a4tray end } if\n");
  doc.put("save /original_state exch def\n");
  doc.put("clear initgraphics erasepage\n");
  doc.printf("/lineCount %d def\n", lineCount);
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
  const bool leftRight = leftRightMode(s);
  if (s.bitmapLoaded == 1) {
    writeOutBitmap(run);
    if (leftRight) {
      doc.printf("/Bitmap0 {save frameWidth 2 div %d sub\n", s.bitmapWidth + 24);
      doc.put("\t24 translate OutBitmap restore}def\n");
      doc.printf("/Bitmap1 {save frameWidth %d sub\n", halfOffsets[0] + s.bitmapWidth + 24);
    } else {
      doc.printf("/Bitmap {save frameWidth %d sub\n", s.bitmapWidth + 24);
    }
    doc.put("\t24 translate OutBitmap restore}def\n");
  }
  if (s.makeContents == 1 || s.pageNumbering == 1) {
    const char* font = timesFontNames[s.contentsFont];
    if (leftRight) {
      writePageNumberProcedure(doc, "Page0", font, false, true);
      writePageNumberProcedure(doc, "Page1", font, true, true);
    } else {
      writePageNumberProcedure(doc, "Page", font, false, false);
    }
  }
}

void writeShowpage(RunContext& run) { run.doc.put("showpage\n"); }

void writeLineCount(RunContext& run, int lineCount) {
  run.documentLineCount = lineCount;
  run.doc.printf("/lineCount %d def\n", lineCount);
}

void writeTrailer(RunContext& run, int pageCount) {
  const FormatterSettings& s = run.settings;
  if (s.prologueWritten == 0) return;
  run.doc.put("%%Trailer\n");
  int sheets = leftRightMode(s) ? (pageCount + 1) / 2 : pageCount;
  run.doc.printf("%%%%Pages: %d\n", sheets);
  run.doc.put("original_state restore\n");
}

void putEscaped(RunContext& run, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') run.doc.put('\\');
    run.doc.put(c);
  }
}

}  // namespace tavox
