// Setting the page's recorded runs over the blanks the Courier text left:
// two-byte characters in Ryumin-Light-H, half-width katakana in
// Ryumin-Light.Hankaku, each at the place of its first column; characters
// beyond JIS X 0208 in Ryumin-Light-UniJIS-UCS2-H, by their UCS-2 codes.
#include <cstring>
#include <string_view>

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

// Every byte value as the two lower-case hexadecimal digits "%02x" gives.
struct HexPairs {
  char of[256][2];
};
constexpr HexPairs makeHexPairs() {
  constexpr char kDigits[] = "0123456789abcdef";
  HexPairs table{};
  for (int b = 0; b < 256; ++b) {
    table.of[b][0] = kDigits[b >> 4];
    table.of[b][1] = kDigits[b & 15];
  }
  return table;
}
constexpr HexPairs kHexPairs = makeHexPairs();

// The place of a run's first column.
void writePosition(DocumentSink& doc, const RunPlacement& placement, const KanjiRun& r) {
  constexpr std::string_view kStart = "5 ";
  constexpr std::string_view kMiddle = " mul 1.2 mul uppos linePitch ";
  constexpr std::string_view kEnd = " 3 add mul sub moveto\n";
  // Every run writes one: put together in one piece of room.
  char* const start = doc.reserve(kStart.size() + kMiddle.size() + kEnd.size() + 2 * kMaxDecimalBytes);
  char* p = start;
  auto append = [&p](std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  append(kStart);
  p = writeDecimal(p, placement.lineNumberWidth + r.column);
  append(kMiddle);
  p = writeDecimal(p, r.line);
  append(kEnd);
  doc.commit(static_cast<std::size_t>(p - start));
}

// One run: its position, then its bytes as a hexadecimal string. The
// offset after each character makes two-byte characters advance 12 units
// (two columns) and half-width ones 6 (one column).
void writeRun(DocumentSink& doc, const RunPlacement& placement, const KanjiRun& r, std::string_view offset) {
  writePosition(doc, placement, r);
  // The text ends at its first NUL: a pair made 7-bit may hold one.
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(r.text));
  constexpr std::string_view kClose = "> ashow\n";
  const std::size_t size = offset.size() + 1 + 2 * length + kClose.size();
  static_assert(2 * kTextBlockBytes + 16 <= DocumentSink::kCapacity, "a run's string fits one reserve");
  char* p = doc.reserve(size);
  std::memcpy(p, offset.data(), offset.size());
  p += offset.size();
  *p++ = '<';
  for (std::size_t i = 0; i < length; ++i, p += 2) std::memcpy(p, kHexPairs.of[r.text[i]], 2);
  std::memcpy(p, kClose.data(), kClose.size());
  doc.commit(size);
}

bool hasRuns(const BlockChain<RunBlock>& chain) {
  return chain.head != nullptr && chain.head->count != 0;
}

}  // namespace

void writeScaledSave(DocumentSink& doc, int scaleDivisor) {
  doc.put("save\n4 ");
  doc.putInt(scaleDivisor);
  doc.put(" div 4 ");
  doc.putInt(scaleDivisor);
  doc.put(" div scale\nDefPitch\n");
}

void writeKanjiRuns(KanjiRunStore& store, DocumentSink& doc, const RunPlacement& placement) {
  BlockChain<RunBlock>& chain = store.kanjiRuns;
  if (!hasRuns(chain)) return;
  writeScaledSave(doc, placement.scaleDivisor);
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
  writeScaledSave(doc, placement.scaleDivisor);
  doc.put("/Ryumin-Light.Hankaku findfont 10 scalefont setfont\n");
  forEachRun(chain, [&](KanjiRun& r) { writeRun(doc, placement, r, "1 0 "); });
  doc.put("restore\n");
}

// Characters beyond JIS X 0208 each at their own place: their widths in
// the font vary (accented letters are proportional), so none is placed by
// the advance of the one before it.
void writeExtraRuns(KanjiRunStore& store, DocumentSink& doc, const RunPlacement& placement) {
  BlockChain<RunBlock>& chain = store.extraRuns;
  if (!hasRuns(chain)) return;
  writeScaledSave(doc, placement.scaleDivisor);
  doc.put("/Ryumin-Light-UniJIS-UCS2-H findfont 10 scalefont setfont\n");
  forEachRun(chain, [&](KanjiRun& r) {
    writePosition(doc, placement, r);
    doc.put('<');
    doc.put(std::string_view(reinterpret_cast<const char*>(r.text), 4));
    doc.put("> show\n");
  });
  doc.put("restore\n");
}

}  // namespace tavox
