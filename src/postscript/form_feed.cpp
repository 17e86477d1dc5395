// The dashed line that marks a form feed when form feeds do not end pages.
// It runs under the text before the form feed; when text follows, it steps
// up one line pitch across the form feed's own cell, so the rest of the
// line lies below it, and runs on to the right edge of the logical page.
#include "formatter/formats.h"
#include "formatter/run_context.h"
#include "postscript/postscript.h"

namespace tavox {

namespace {

// Where the line ends: the left half of a sheet stops short of the right
// half; a page that has the sheet to itself, or a right half, runs to the
// frame's edge (returns 0 for that).
int rightEnd(const FormatterSettings& s, int pageIndex) {
  const int columns = columnsTable[s.layout];
  const bool landscapeLeft =
      s.landscape == 1 && ((s.landscapeMode == 0 && pageIndex % 2 == 0) ||
                           (s.landscapeMode == 2 && (s.totalPages + pageIndex) % 2 == 0));
  if (landscapeLeft) return 6 * columns + 24;
  if (s.layout == 3 && pageIndex % 2 == 0) return 6 * columns + 48;
  return 0;
}

}  // namespace

void writeFormFeedSeparator(RunContext& run, int column, int moreFollows, int pageIndex) {
  const FormatterSettings& s = run.settings;
  DocumentSink& doc = run.doc;
  doc.put("\ngsave [9 3] 0 setdash .");
  doc.putInt(s.dashWidth);
  doc.put(" setlinewidth\n"
          "currentpoint 1 sub /curY exch def /curX exch def\n"
          "newpath curX curY moveto\n");
  if (moreFollows == 1) {
    doc.put("5 ");
    doc.putInt(column + s.lineNumberWidth);
    doc.put(" mul 1.2 mul curY lineto\n"
            "curY linePitch add /curY exch def\n"
            "5 ");
    doc.putInt(column + s.lineNumberWidth + 1);
    doc.put(" mul 1.2 mul curY lineto\n");
  }
  const int end = rightEnd(s, pageIndex);
  if (end != 0) {
    doc.putInt(end);
    doc.put(" curY lineto\n");
  } else {
    doc.put("frameWidth curY lineto\n");
  }
  // No line end: the line's text follows on the same output line.
  doc.put("stroke grestore");
}

}  // namespace tavox
