// The page start of every logical page, in the five ways of putting pages
// on sheets.
#include <cstdint>
#include <string>
#include <vector>

#include "decoding/file_name.h"
#include "formatter/formats.h"
#include "formatter/run_context.h"
#include "kanji/kanji.h"
#include "postscript/postscript.h"

namespace tavox {

namespace {

struct Header {
  int fontSize;     // portrait variants; the landscape ones use 10
  int nameX;        // 200 or 300
  int pageX;        // 450 or 675
  int pageNumber;   // within the file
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

void logoCall(RunContext& run) {
  if (run.settings.bitmapLoaded != 0) run.doc.put("Bitmap\n");
}

void pageNumberCall(RunContext& run, int pageOfRun) {
  const FormatterSettings& s = run.settings;
  if (s.makeContents == 1 || s.pageNumbering == 1)
    run.doc.printf("(%lld) Page\n", printedPageNumber(s, pageOfRun));
}

void translation(DocumentSink& doc, int x) {
  doc.putInt(x);
  doc.put(" 0 translate\n");
}

// A name beyond ASCII: its ASCII parts in the header's font, every other
// character in the Japanese font by its UCS-2 code, one after the other
// from the current point.
void putJapaneseName(RunContext& run, std::string_view name, int fontSize) {
  DocumentSink& doc = run.doc;
  const std::vector<std::uint16_t> characters = fileNameCharacters(name);
  for (std::size_t k = 0; k < characters.size();) {
    if (characters[k] < 0x80) {
      std::string ascii;
      for (; k < characters.size() && characters[k] < 0x80; ++k) ascii += static_cast<char>(characters[k]);
      doc.put('(');
      putEscaped(run, ascii);
      doc.put(") show\n");
      continue;
    }
    doc.printf("/Ryumin-Light-UniJIS-UCS2-H findfont %d scalefont setfont\n<", fontSize);
    for (; k < characters.size() && characters[k] >= 0x80; ++k) {
      doc.putHex2(static_cast<std::uint8_t>(characters[k] >> 8));
      doc.putHex2(static_cast<std::uint8_t>(characters[k]));
    }
    doc.printf("> show\n/Times-Bold findfont %d scalefont setfont\n", fontSize);
  }
}

void headerLines(RunContext& run, std::string_view date, std::string_view name, const Header& h) {
  DocumentSink& doc = run.doc;
  doc.put("/Times-Bold findfont ");
  doc.putInt(h.fontSize);
  doc.put(" scalefont setfont\n");
  doc.put("0 uppos moveto (");
  putEscaped(run, date);
  doc.put(") show\n");
  doc.putInt(h.nameX);
  if (hasNonAscii(name)) {
    doc.put(" uppos moveto ");
    putJapaneseName(run, name, h.fontSize);
  } else {
    doc.put(" uppos moveto (");
    putEscaped(run, name);
    doc.put(") show\n");
  }
  doc.putInt(h.pageX);
  doc.put(" uppos moveto (page ");
  doc.putInt(h.pageNumber);
  doc.put(") show\n");
}

// The header H, or its stand-in when headers are off.
void header(RunContext& run, std::string_view date, std::string_view name, const Header& h) {
  if (run.settings.noHeader == 0)
    headerLines(run, date, name, h);
  else
    run.doc.put("0 uppos moveto\n");
}

// The body opening O; the left/right variant puts its header inside it.
void bodyOpening(RunContext& run, const Header* insideHeader, std::string_view date,
                 std::string_view name) {
  const FormatterSettings& s = run.settings;
  DocumentSink& doc = run.doc;
  writeScaledSave(doc, s.scaleDivisor);
  if (insideHeader != nullptr && s.noHeader == 0) headerLines(run, date, name, *insideHeader);
  doc.put('/');
  doc.put(courierFontNames[s.bodyFont]);
  doc.put(" findfont 10 scalefont setfont\n");
  doc.put("NextLine( ) show\nNextLine( ) show\nNextLine( ) show\n0 uppos moveto\n");
}

}  // namespace

void writePageHeader(RunContext& run, std::string_view date, std::string_view name, int pageIndex) {
  const FormatterSettings& s = run.settings;
  DocumentSink& doc = run.doc;
  const int before = s.totalPages;

  if (s.landscape == 0 && s.layout != 3) {  // portrait single
    sheetComment(doc, before + pageIndex + 1);
    logoCall(run);
    pageNumberCall(run, before + pageIndex + 1);
    translation(doc, portraitOffsets[s.layout]);
    header(run, date, name, {10 - s.layout, 200, 450, pageIndex + 1});
    bodyOpening(run, nullptr, date, name);
    return;
  }
  if (s.landscape == 1 && s.landscapeMode == 2) {  // left/right
    int sheetPage = before + pageIndex;
    int half = sheetPage % 2;
    if (half == 0) {
      sheetComment(doc, sheetPage / 2 + 1);
      rotation(doc);
    }
    if (s.bitmapLoaded != 0) doc.printf("Bitmap%d\n", half);
    if (s.makeContents == 1 || s.pageNumbering == 1)
      doc.printf("(%lld) Page%d\n", printedPageNumber(s, before + pageIndex + 1), half);
    translation(doc, halfOffsets[half]);
    doc.put("0 uppos moveto\n");
    Header inside{10, 200, 450, pageIndex + 1};
    bodyOpening(run, &inside, date, name);
    return;
  }
  const bool portraitTwoUp = s.landscape == 0;
  const bool wide = s.landscape == 1 && s.landscapeMode == 1;
  const int k = wide ? pageIndex : pageIndex / 2;
  if (!wide && pageIndex % 2 == 1) {  // right half of a two-up sheet
    translation(doc, portraitTwoUp ? portraitRightHalfOffset : halfOffsets[1]);
    bodyOpening(run, nullptr, date, name);
    return;
  }
  sheetComment(doc, before + k + 1);
  if (!portraitTwoUp) rotation(doc);
  logoCall(run);
  pageNumberCall(run, before + k + 1);
  if (portraitTwoUp) {
    translation(doc, portraitOffsets[3]);
    header(run, date, name, {7, 200, 450, k + 1});
  } else {
    translation(doc, halfOffsets[0]);
    header(run, date, name, {10, 300, 675, k + 1});
  }
  bodyOpening(run, nullptr, date, name);
}

}  // namespace tavox
