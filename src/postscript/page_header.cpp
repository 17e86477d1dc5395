// The page start of every logical page, in the five ways of putting pages
// on sheets.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decoding/file_name.h"
#include "kanji/kanji.h"
#include "postscript/postscript.h"

namespace tavox {

namespace {

// What one page start writes: the style, the source's header text and the sink.
struct PageBeginning {
  DocumentSink& doc;
  const PageStyle& style;
  const PageHeaderText& text;
};

// Every page writes these lines, so they are put together piece by piece
// rather than formatted.
void sheetComment(DocumentSink& doc, int n) {
  doc.put("%%Page: ");
  doc.putInt(n);
  doc.put(' ');
  doc.putInt(n);
  doc.put('\n');
}

void rotation(DocumentSink& doc) { doc.put("DefPitch\nframeWidth 0 translate\n90 rotate\nDefPitch\n"); }

void logoCall(const PageBeginning& page) {
  if (page.style.logo != nullptr) page.doc.put("Bitmap\n");
}

void pageNumberCall(const PageBeginning& page, int pageOfRun) {
  if (page.style.pageNumbers) page.doc.printf("(%lld) Page\n", page.style.printedPageNumber(pageOfRun));
}

void translation(DocumentSink& doc, int x) {
  doc.putInt(x);
  doc.put(" 0 translate\n");
}

// A name beyond ASCII: its ASCII parts in the header's font, every other
// character in the Japanese font by its UCS-2 code, one after the other
// from the current point.
void putJapaneseName(DocumentSink& doc, std::string_view name, int fontSize) {
  const std::vector<std::uint16_t> characters = fileNameCharacters(name);
  for (std::size_t k = 0; k < characters.size();) {
    if (characters[k] < 0x80) {
      std::string ascii;
      for (; k < characters.size() && characters[k] < 0x80; ++k) ascii += static_cast<char>(characters[k]);
      doc.put('(');
      putEscaped(doc, ascii);
      doc.put(") show\n");
      continue;
    }
    doc.printf("/Ryumin-Light-UniJIS-UCS2-H findfont %d scalefont setfont\n<", fontSize);
    for (; k < characters.size() && characters[k] >= 0x80; ++k) {
      doc.putHex2(static_cast<std::uint8_t>(characters[k] >> 8));
      doc.putHex2(static_cast<std::uint8_t>(characters[k]));
    }
    doc.printf("> show\n/Times-Bold-Straight findfont %d scalefont setfont\n", fontSize);
  }
}

// The header lines up to the page number.
void headerLinesBeforeNumber(DocumentSink& doc, const HeaderPlacement& h, std::string_view date,
                             std::string_view name) {
  doc.put("/Times-Bold-Straight findfont ");
  doc.putInt(h.fontSize);
  doc.put(" scalefont setfont\n");
  doc.put("0 uppos moveto (");
  putEscaped(doc, date);
  doc.put(") show\n");
  doc.putInt(h.nameX);
  if (hasNonAscii(name)) {
    doc.put(" uppos moveto ");
    putJapaneseName(doc, name, h.fontSize);
  } else {
    doc.put(" uppos moveto (");
    putEscaped(doc, name);
    doc.put(") show\n");
  }
  doc.putInt(h.pageX);
  doc.put(" uppos moveto (page ");
}

void headerLines(const PageBeginning& page, int pageNumber) {
  page.doc.put(page.text.beforePageNumber);
  page.doc.putInt(pageNumber);
  page.doc.put(") show\n");
}

// The header lines, or the move that stands for them when headers are off.
void header(const PageBeginning& page, int pageNumber) {
  if (page.style.header)
    headerLines(page, pageNumber);
  else
    page.doc.put("0 uppos moveto\n");
}

// The opening of the page's body: its scale, the body font and the three
// blank lines under the header. The left/right halves carry their header
// lines inside it (a page number above 0 says so).
void bodyOpening(const PageBeginning& page, int insideHeaderPageNumber) {
  DocumentSink& doc = page.doc;
  writeScaledSave(doc, gridOf(page.style.format).scaleDivisor);
  if (insideHeaderPageNumber > 0 && page.style.header) headerLines(page, insideHeaderPageNumber);
  doc.put('/');
  doc.put(courierFontName(page.style.bodyFont));
  doc.put("-Straight findfont 10 scalefont setfont\n");
  doc.put("NextLine( ) show\nNextLine( ) show\nNextLine( ) show\n0 uppos moveto\n");
}

}  // namespace

PageHeaderText pageHeaderText(const PageStyle& style, std::string_view dateText, std::string_view fileName) {
  PageHeaderText text;
  if (!style.header) return text;
  StringDocumentDestination lines;
  {
    DocumentSink sink(lines);
    headerLinesBeforeNumber(sink, style.headerPlacement(), dateText, fileName);
  }
  text.beforePageNumber = std::move(lines.text);
  return text;
}

void writePageHeader(DocumentSink& doc, const PageStyle& style, SheetPosition position, const PageHeaderText& text) {
  const PageBeginning page{doc, style, text};
  const int before = position.before;
  const int pageIndex = position.pageIndex;

  switch (style.arrangement()) {
    case SheetArrangement::Portrait: {
      const int size = static_cast<int>(style.format);  // 0, 1, 2 for -c80, -c100, -c120
      sheetComment(doc, before + pageIndex + 1);
      logoCall(page);
      pageNumberCall(page, before + pageIndex + 1);
      translation(doc, kPortraitLeftEdge[size]);
      header(page, pageIndex + 1);
      bodyOpening(page, 0);
      return;
    }
    case SheetArrangement::LeftRight: {
      const int sheetPage = before + pageIndex;
      const int half = sheetPage % 2;
      if (half == 0) {
        sheetComment(doc, sheetPage / 2 + 1);
        rotation(doc);
      }
      if (style.logo != nullptr) doc.printf("Bitmap%d\n", half);
      if (style.pageNumbers) doc.printf("(%lld) Page%d\n", style.printedPageNumber(sheetPage + 1), half);
      translation(doc, kLandscapeHalves[half]);
      doc.put("0 uppos moveto\n");
      bodyOpening(page, pageIndex + 1);
      return;
    }
    case SheetArrangement::PortraitTwoUp:
    case SheetArrangement::LandscapeTwoUp:
    case SheetArrangement::Wide:
      break;
  }
  const bool portraitTwoUp = style.arrangement() == SheetArrangement::PortraitTwoUp;
  const bool wide = style.arrangement() == SheetArrangement::Wide;
  const int sheet = wide ? pageIndex : pageIndex / 2;  // within the file
  if (!wide && pageIndex % 2 == 1) {  // right half of a two-up sheet
    translation(doc, portraitTwoUp ? kPortraitTwoUpHalves[1] : kLandscapeHalves[1]);
    bodyOpening(page, 0);
    return;
  }
  sheetComment(doc, before + sheet + 1);
  if (!portraitTwoUp) rotation(doc);
  logoCall(page);
  pageNumberCall(page, before + sheet + 1);
  if (portraitTwoUp) {
    translation(doc, kPortraitTwoUpHalves[0]);
  } else {
    translation(doc, kLandscapeHalves[0]);
  }
  header(page, sheet + 1);
  bodyOpening(page, 0);
}

}  // namespace tavox
