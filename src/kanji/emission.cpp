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
inline char* putPosition(char* p, const RunPlacement& placement, int column, int row) {
  constexpr std::string_view kStart = "5 ";
  constexpr std::string_view kMiddle = " mul 1.2 mul uppos linePitch ";
  constexpr std::string_view kEnd = " 3 add mul sub moveto\n";
  static_assert(kStart.size() + kMiddle.size() + kEnd.size() + 2 * kMaxDecimalBytes <= kMaxPositionBytes);
  auto append = [&p](std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  append(kStart);
  p = putDecimal(p, placement.lineNumberWidth + column);
  append(kMiddle);
  p = putDecimal(p, row);
  append(kEnd);
  return p;
}


bool hasRuns(const BlockChain<RunBlock>& chain) {
  return chain.head != nullptr && chain.head->count != 0;
}

// The runs of one chain, a block at a time.
void describeRuns(BlockChain<RunBlock>& chain, PageWriter& writer) {
  for (RunBlock* block = chain.head; block != nullptr && block->count != 0; block = block->next)
    writer.japaneseRuns({block->entries, static_cast<std::size_t>(block->count)});
}

// Two-byte and half-width runs: the place, then the bytes as a hexadecimal
// string; the offset after each character makes two-byte characters
// advance 12 units (two columns) and half-width ones 6 (one column).
// Characters beyond JIS X 0208 each at their own place: their widths in the
// font vary (accented letters are proportional), so none is placed by the
// advance of the one before it.
template <JapaneseFont kFont>
void writeRunsIn(DocumentSink& doc, const RunPlacement& placement, std::span<const JapaneseRun> runs) {
  constexpr bool kAlone = kFont == JapaneseFont::Ucs2;
  constexpr std::string_view kOffset = kAlone ? "" : kFont == JapaneseFont::TwoByte ? "2 0 " : "1 0 ";
  constexpr std::string_view kClose = kAlone ? "> show\n" : "> ashow\n";
  static_assert(kMaxPositionBytes + 2 * (kTextBlockBytes + kTextBlockSlack) + 16 <= DocumentSink::kCapacity,
                "a run fits one reserve");
  for (const JapaneseRun& run : runs) {
    // Every run writes one piece: its place and its string in one room.
    char* const start = doc.reserve(kMaxPositionBytes + kOffset.size() + 1 + 2 * static_cast<std::size_t>(run.length) +
                                    kClose.size());
    char* p = putPosition(start, placement, run.column, run.row);
    std::memcpy(p, kOffset.data(), kOffset.size());
    p += kOffset.size();
    *p++ = '<';
    // Whole blocks are read and written: a pool text has slack after it,
    // and the document's room is ample.
    p = scan::putHexPairs(p, run.bytes, run.length);
    std::memcpy(p, kClose.data(), kClose.size());
    doc.commit(static_cast<std::size_t>(p + kClose.size() - start));
  }
}

}  // namespace

void describePageRuns(KanjiRunStore& store, PageWriter& writer, bool joinRuledLines) {
  if (hasRuns(store.kanjiRuns)) {
    writer.startJapanese(JapaneseFont::TwoByte);
    // Ruled lines first: they may replace characters that the strokes cross.
    if (joinRuledLines) {
      RuledSegment segments[kMaxRunSegments];
      forEachRun(store.kanjiRuns, [&](KanjiRun& r) {
        const int count = ruledSegments(r, segments);
        if (count > 0) writer.ruledLines({segments, static_cast<std::size_t>(count)});
      });
    }
    describeRuns(store.kanjiRuns, writer);
    writer.endJapanese();
  }
  if (hasRuns(store.halfWidthRuns)) {
    writer.startJapanese(JapaneseFont::HalfWidth);
    describeRuns(store.halfWidthRuns, writer);
    writer.endJapanese();
  }
  if (hasRuns(store.extraRuns)) {
    writer.startJapanese(JapaneseFont::Ucs2);
    describeRuns(store.extraRuns, writer);
    writer.endJapanese();
  }
}

void writeScaledSave(DocumentSink& doc, int scaleDivisor) {
  doc.put("save\n4 ");
  doc.putInt(scaleDivisor);
  doc.put(" div 4 ");
  doc.putInt(scaleDivisor);
  doc.put(" div scale\nDefPitch\n");
}

void writeJapaneseFont(DocumentSink& doc, JapaneseFont font) {
  switch (font) {
    case JapaneseFont::TwoByte:
      doc.put("/Ryumin-Light-H findfont 10 scalefont setfont\n");
      return;
    case JapaneseFont::HalfWidth:
      doc.put("/Ryumin-Light.Hankaku findfont 10 scalefont setfont\n");
      return;
    case JapaneseFont::Ucs2:
      doc.put("/Ryumin-Light-UniJIS-UCS2-H findfont 10 scalefont setfont\n");
      return;
  }
}

void writeJapaneseRuns(DocumentSink& doc, const RunPlacement& placement, JapaneseFont font,
                       std::span<const JapaneseRun> runs) {
  switch (font) {
    case JapaneseFont::TwoByte:
      writeRunsIn<JapaneseFont::TwoByte>(doc, placement, runs);
      return;
    case JapaneseFont::HalfWidth:
      writeRunsIn<JapaneseFont::HalfWidth>(doc, placement, runs);
      return;
    case JapaneseFont::Ucs2:
      writeRunsIn<JapaneseFont::Ucs2>(doc, placement, runs);
      return;
  }
}

void JapanesePostScript::start(const RunPlacement& placement, JapaneseFont font) {
  writeScaledSave(doc_, placement.scaleDivisor);
  font_ = font;
  fontSet_ = font != JapaneseFont::TwoByte;
  if (fontSet_) writeJapaneseFont(doc_, font);
}

void JapanesePostScript::ruledLines(const RunPlacement& placement, std::span<const RuledSegment> segments) {
  writeRuledLines(doc_, placement, segments);
}

void JapanesePostScript::runs(const RunPlacement& placement, std::span<const JapaneseRun> runs) {
  if (!fontSet_) {
    writeJapaneseFont(doc_, font_);
    fontSet_ = true;
  }
  writeJapaneseRuns(doc_, placement, font_, runs);
}

void JapanesePostScript::end() { doc_.put("restore\n"); }

}  // namespace tavox
