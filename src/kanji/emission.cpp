// Setting the page's recorded runs over the blanks the Courier text left:
// two-byte characters in Ryumin-Light-H, half-width katakana in
// Ryumin-Light.Hankaku, each at the place of its first column; characters
// beyond JIS X 0208 in Ryumin-Light-UniJIS-UCS2-H, by their UCS-2 codes.
#include <cstring>
#include <string_view>

#include "base/byte_scan.h"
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


// The decimal text of every number below 1000, as "%d" writes it, and its
// length in the last byte: the columns and lines of a page, written with
// one copy of fixed size.
constexpr int kSmallDecimalEnd = 1000;
struct SmallDecimals {
  char of[kSmallDecimalEnd][4];
};
constexpr SmallDecimals makeSmallDecimals() {
  SmallDecimals table{};
  for (int v = 0; v < kSmallDecimalEnd; ++v) {
    char* d = table.of[v];
    const int length = v < 10 ? 1 : v < 100 ? 2 : 3;
    for (int k = length - 1, rest = v; k >= 0; --k, rest /= 10) d[k] = static_cast<char>('0' + rest % 10);
    d[3] = static_cast<char>(length);
  }
  return table;
}
constexpr SmallDecimals kSmallDecimals = makeSmallDecimals();

// Writes value as "%d" does at p, which has room for kMaxDecimalBytes; the
// byte after a small number's digits is overwritten by what follows.
char* putDecimal(char* p, int value) {
  if (static_cast<unsigned>(value) >= static_cast<unsigned>(kSmallDecimalEnd)) return writeDecimal(p, value);
  const char* digits = kSmallDecimals.of[value];
  std::memcpy(p, digits, 4);
  return p + digits[3];
}

// The most the place of a run takes.
constexpr std::size_t kMaxPositionBytes = 64 + 2 * kMaxDecimalBytes;

// Writes the place of a run's first column at p; returns the end of it.
inline char* putPosition(char* p, const RunPlacement& placement, const KanjiRun& r) {
  constexpr std::string_view kStart = "5 ";
  constexpr std::string_view kMiddle = " mul 1.2 mul uppos linePitch ";
  constexpr std::string_view kEnd = " 3 add mul sub moveto\n";
  static_assert(kStart.size() + kMiddle.size() + kEnd.size() + 2 * kMaxDecimalBytes <= kMaxPositionBytes);
  auto append = [&p](std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  append(kStart);
  p = putDecimal(p, placement.lineNumberWidth + r.column);
  append(kMiddle);
  p = putDecimal(p, r.line);
  append(kEnd);
  return p;
}


// One run: its position, then its bytes as a hexadecimal string. The
// offset after each character makes two-byte characters advance 12 units
// (two columns) and half-width ones 6 (one column).
void writeRun(DocumentSink& doc, const RunPlacement& placement, const KanjiRun& r, std::string_view offset) {
  constexpr std::string_view kClose = "> ashow\n";
  static_assert(kMaxPositionBytes + 2 * (kTextBlockBytes + kTextBlockSlack) + 16 <= DocumentSink::kCapacity,
                "a run fits one reserve");
  // Every run writes one piece: its place and its string in one room.
  char* const start = doc.reserve(kMaxPositionBytes + offset.size() + 1 + 2 * static_cast<std::size_t>(r.length) +
                                  kClose.size());
  char* p = putPosition(start, placement, r);
  std::memcpy(p, offset.data(), offset.size());
  p += offset.size();
  *p++ = '<';
  // The text ends at its first NUL: a pair made 7-bit may hold one.
  // Whole blocks are read and written: a pool text has slack after it, and
  // the document's room is ample.
  p = scan::putHexPairs(p, r.text, r.length);
  std::memcpy(p, kClose.data(), kClose.size());
  doc.commit(static_cast<std::size_t>(p + kClose.size() - start));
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
    constexpr std::string_view kClose = "> show\n";
    char* const start = doc.reserve(kMaxPositionBytes + 6 + kClose.size());
    char* p = putPosition(start, placement, r);
    *p++ = '<';
    std::memcpy(p, r.text, 4);
    std::memcpy(p + 4, kClose.data(), kClose.size());
    doc.commit(static_cast<std::size_t>(p + 4 + kClose.size() - start));
  });
  doc.put("restore\n");
}

}  // namespace tavox
