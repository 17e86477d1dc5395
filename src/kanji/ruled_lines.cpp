// Ruled lines: box-drawing characters set side by side leave a 2-unit gap
// between glyphs, so a horizontal rule made of them looks dotted. Under -k
// every sideways-connecting sequence in a run gets one continuous stroke,
// and the characters in its middle give way to blanks or lighter glyphs.
#include <cstdint>

#include "base/byte_scan.h"
#include "kanji/kanji.h"

namespace tavox {

namespace {

constexpr std::uint8_t kBoxRow = 0x28;       // JIS row 8
constexpr std::uint8_t kBoxFirst = 0x21;     // ─
constexpr int kBoxCount = 32;                // ─ .. ╂
constexpr std::uint8_t kSymbolRow = 0x22;    // → and ←

// Flags of row 8, 0x21..0x40.
constexpr std::uint8_t boxFlags[kBoxCount] = {
    0x03, 0x00, 0x01, 0x02, 0x02, 0x01, 0x01, 0x03,  // ─ │ ┌ ┐ ┘ └ ├ ┬
    0x02, 0x03, 0x03, 0x13, 0x00, 0x11, 0x12, 0x12,  // ┤ ┴ ┼ ━ ┃ ┏ ┓ ┛
    0x11, 0x11, 0x13, 0x12, 0x13, 0x13, 0x01, 0x13,  // ┗ ┣ ┳ ┫ ┻ ╋ ┠ ┯
    0x02, 0x13, 0x13, 0x11, 0x03, 0x12, 0x03, 0x03,  // ┨ ┷ ┿ ┝ ┰ ┥ ┸ ╂
};

// Middle-of-stroke glyphs of row 8: the replacing second byte, 0 for
// "unchanged", kSpace for the ideographic space.
constexpr std::uint8_t kSpace = 0x01;
constexpr std::uint8_t boxMiddle[kBoxCount] = {
    kSpace, 0, 0, 0, 0, 0, 0, 0x23,     // ─ → space, ┬ → ┌
    0, 0x26, 0x22, kSpace, 0, 0, 0, 0,  // ┴ → └, ┼ → │, ━ → space
    0, 0, 0x3D, 0, 0x3F, 0x2D, 0, 0x28, // ┳ → ┰, ┻ → ┸, ╋ → ┃, ┯ → ┬
    0, 0x2A, 0x22, 0, 0, 0, 0, 0x2D,    // ┷ → ┴, ┿ → │, ╂ → ┃
};

// A run has at most 90 characters: 180 columns plus one overflow column.
constexpr int kMaxRunChars = 91;
// Each segment takes at least one step from one character to the next.
static_assert(kMaxRunSegments >= kMaxRunChars - 1);

}  // namespace

int keisenFlags(std::uint8_t first, std::uint8_t second) {
  if (first == kBoxRow && second >= kBoxFirst && second < kBoxFirst + kBoxCount) {
    return boxFlags[second - kBoxFirst];
  }
  if (first == kSymbolRow && second == 0x2A) return kConnectsLeft;   // →
  if (first == kSymbolRow && second == 0x2B) return kConnectsRight;  // ←
  return 0;
}

void middleGlyph(std::uint8_t* pair) {
  if (pair[0] != kBoxRow || pair[1] < kBoxFirst || pair[1] >= kBoxFirst + kBoxCount) return;
  const std::uint8_t middle = boxMiddle[pair[1] - kBoxFirst];
  if (middle == kSpace) {
    pair[0] = 0x21;
    pair[1] = 0x21;
  } else if (middle != 0) {
    pair[1] = middle;
  }
}

void writeRuledSegment(DocumentSink& doc, const RunPlacement& placement, int column, int line, int length) {
  // From the end of the first glyph, 3.7 units up where the arms lie, to the
  // start of the last glyph.
  doc.put("5 ");
  doc.putInt(placement.lineNumberWidth + column);
  doc.put(" mul 1.2 mul 10 add uppos linePitch ");
  doc.putInt(line);
  doc.put(" 3 add mul sub 3.7 add moveto\n");
  doc.putInt(12 * static_cast<std::int64_t>(length) - 10);
  doc.put(" 0 rlineto stroke\n");
}

namespace {

// False when no first byte among the run's `length` bytes is of row 8 or of
// the arrows' row: only those characters join, and most runs hold none.
// The scan reads over the slack after a pool text.
bool mayJoin(const std::uint8_t* text, int length) {
  return scan::anyPairBeginsWith(text, length, kBoxRow, kSymbolRow);
}

// The characters of a run (at most kMaxRunChars) up to its first NUL byte.
int runChars(const std::uint8_t* text) {
  int count = 0;
  while (count < kMaxRunChars && text[2 * count] != 0 && text[2 * count + 1] != 0) ++count;
  return count;
}

// True when some character of the run joins the next one: only then is
// there a stroke to draw. Most runs hold no box-drawing character at all.
bool anyJoin(const std::uint8_t* text, int count) {
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t first = text[2 * i];
    if (first != kBoxRow && first != kSymbolRow) {
      previous = 0;
      continue;
    }
    const int flags = keisenFlags(first, text[2 * i + 1]);
    if ((previous & kConnectsRight) != 0 && (flags & kConnectsLeft) != 0) return true;
    previous = flags;
  }
  return false;
}

}  // namespace

int ruledSegments(KanjiRun& kanjiRun, RuledSegment (&segments)[kMaxRunSegments]) {
  std::uint8_t* text = kanjiRun.bytes;
  if (!mayJoin(text, kanjiRun.length)) return 0;
  const int count = runChars(text);
  if (!anyJoin(text, count)) return 0;
  int flags[kMaxRunChars];
  for (int i = 0; i < count; ++i) flags[i] = keisenFlags(text[2 * i], text[2 * i + 1]);
  const int last = count - 1;
  auto right = [&](int i) { return (flags[i] & kConnectsRight) != 0; };
  auto left = [&](int i) { return (flags[i] & kConnectsLeft) != 0; };
  auto thickness = [&](int i) { return flags[i] & kThickArm; };

  int found = 0;
  int j = 0;
  while (j < last) {
    while (j < last && !(right(j) && left(j + 1))) ++j;
    if (j >= last) break;
    const int start = j;
    const int thick = thickness(start);
    int length = 0;
    for (;;) {
      if (!left(j + 1)) break;
      ++j;
      ++length;
      if (j >= last) break;
      // The character where the arm changes thickness ends this segment and
      // begins the next one.
      if (thickness(j) != thick) break;
      if (right(j) && left(j) && left(j + 1)) middleGlyph(text + 2 * j);
      if (!right(j)) break;
    }
    segments[found++] = {kanjiRun.column + 2 * start, kanjiRun.row, length, thick != 0, RuleOrientation::Horizontal};
  }
  return found;
}

void writeRuledLines(DocumentSink& doc, const RunPlacement& placement, std::span<const RuledSegment> segments) {
  bool started = false;
  bool previousThick = false;
  for (const RuledSegment& segment : segments) {
    if (!started || segment.thick != previousThick) {
      if (segment.thick) {
        doc.put("newpath 1.1 setlinewidth\n");
      } else {
        doc.put("newpath .");
        // Computed wide: -k takes any number up to the largest int.
        doc.putInt(static_cast<std::int64_t>(placement.ruleAdjustment) + 5);
        doc.put(" setlinewidth\n");
      }
    }
    previousThick = segment.thick;
    started = true;
    writeRuledSegment(doc, placement, segment.column, segment.row, segment.length);
  }
}

}  // namespace tavox
