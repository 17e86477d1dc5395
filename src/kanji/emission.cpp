// Setting the page's recorded runs over the blanks the Courier text left:
// two-byte characters in Ryumin-Light-H, half-width katakana in
// Ryumin-Light.Hankaku, each at the place of its first column.
#include "kanji/kanji.h"

namespace tavox {

namespace {

// Walks a chain from its head, stopping at the first empty block.
template <typename Visit>
void forEachRun(BlockChain<RunBlock>& chain, Visit visit) {
  for (RunBlock* block = chain.head; block != nullptr && block->count != 0; block = block->next) {
    for (int i = 0; i < block->count; ++i) visit(block->entries[i]);
  }
}

void writeScaling(DocumentSink& doc, const RunPlacement& placement) {
  doc.put("save\n4 ");
  doc.putInt(placement.scaleDivisor);
  doc.put(" div 4 ");
  doc.putInt(placement.scaleDivisor);
  doc.put(" div scale\nDefPitch\n");
}

// One run: its position, then its bytes as a hexadecimal string. The
// offset after each character makes two-byte characters advance 12 units
// (two columns) and half-width ones 6 (one column).
void writeRun(DocumentSink& doc, const RunPlacement& placement, const KanjiRun& r, const char* offset) {
  doc.put("5 ");
  doc.putInt(placement.lineNumberWidth + r.column);
  doc.put(" mul 1.2 mul uppos linePitch ");
  doc.putInt(r.line);
  doc.put(" 3 add mul sub moveto\n");
  doc.put(offset);
  doc.put('<');
  for (const std::uint8_t* b = r.text; *b != 0; ++b) doc.putHex2(*b);
  doc.put("> ashow\n");
}

bool hasRuns(const BlockChain<RunBlock>& chain) {
  return chain.head != nullptr && chain.head->count != 0;
}

}  // namespace

void writeKanjiRuns(KanjiRunStore& store, DocumentSink& doc, const RunPlacement& placement) {
  BlockChain<RunBlock>& chain = store.kanjiRuns;
  if (!hasRuns(chain)) return;
  writeScaling(doc, placement);
  // Ruled lines first: they may replace characters that the strokes cross.
  if (placement.joinRuledLines) {
    forEachRun(chain, [&](KanjiRun& r) { drawRuledLines(doc, placement, r); });
  }
  doc.put("/Ryumin-Light-H findfont 10 scalefont setfont\n");
  forEachRun(chain, [&](KanjiRun& r) { writeRun(doc, placement, r, "2 0 "); });
  doc.put("restore\n");
}

void writeHalfWidthRuns(KanjiRunStore& store, DocumentSink& doc, const RunPlacement& placement) {
  BlockChain<RunBlock>& chain = store.halfWidthRuns;
  if (!hasRuns(chain)) return;
  writeScaling(doc, placement);
  doc.put("/Ryumin-Light.Hankaku findfont 10 scalefont setfont\n");
  forEachRun(chain, [&](KanjiRun& r) { writeRun(doc, placement, r, "1 0 "); });
  doc.put("restore\n");
}

}  // namespace tavox
