// The dashed line that marks a form feed when form feeds do not end pages.
// It runs under the text before the form feed; when text follows, it steps
// up one line pitch across the form feed's own cell, so the rest of the
// line lies below it, and runs on to the right edge of the logical page.
#include "postscript/postscript.h"

namespace tavox {

namespace {

// Where the line ends: the left half of a sheet stops short of the right
// half; a page that has the sheet to itself, or a right half, runs to the
// frame's edge (returns 0 for that).
int rightEnd(const PageStyle& style, SheetPosition position) {
  const SheetArrangement arrangement = style.arrangement();
  if (!isLeftHalf(arrangement, position)) return 0;
  const int columns = gridOf(style.format).columns;
  return arrangement == SheetArrangement::PortraitTwoUp ? 6 * columns + 48 : 6 * columns + 24;
}

}  // namespace

void writeFormFeedSeparator(DocumentSink& doc, const PageStyle& style, SheetPosition position, int column,
                            bool textFollows) {
  doc.put("\ngsave [9 3] 0 setdash .");
  doc.putInt(style.dashWidth);
  doc.put(" setlinewidth\n"
          "currentpoint 1 sub /curY exch def /curX exch def\n"
          "newpath curX curY moveto\n");
  if (textFollows) {
    doc.put("5 ");
    doc.putInt(column + style.lineNumberWidth);
    doc.put(" mul 1.2 mul curY lineto\n"
            "curY linePitch add /curY exch def\n"
            "5 ");
    doc.putInt(column + style.lineNumberWidth + 1);
    doc.put(" mul 1.2 mul curY lineto\n");
  }
  const int end = rightEnd(style, position);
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
