// Japanese text on the page: the run records of a page, their emission in
// the Japanese fonts, and ruled lines joined from box-drawing characters.
#pragma once

#include <cstdint>
#include <span>

#include "base/output.h"
#include "kanji/run_store.h"
#include "pages/page_writer.h"

namespace tavox {

// Where the page's runs stand and how they are drawn: what this layer needs
// of the run's options.
struct RunPlacement {
  int lineNumberWidth = 5;      // columns before the text: 5 with line numbers, 0 without
  int scaleDivisor = 6;         // the page is drawn at 4 / scaleDivisor
  bool joinRuledLines = false;  // box-drawing characters joined into strokes
  int ruleAdjustment = 0;       // thin strokes are .(ruleAdjustment + 5) wide
};

// The display line that runs are recorded for: its index on the page, and
// how many columns its text stands right of the usual number field (that
// field grows by one at line 10,000 and by two at 100,000).
struct RunLine {
  int index = 0;
  int shift = 0;
};

// Bytes after a display line's terminator that its buffer must hold for
// addKanjiRun, which takes the line sixteen bytes at a time.
constexpr int kRunLineSlack = 16;

// Records the run of two-byte characters (EUC) starting at `column` of the
// display line, rewriting its bytes in place to 7-bit JIS (row-12 box codes
// become row 8). Returns the bytes covered (even, >= 2), or 0 when no
// storage was available. Reads up to kRunLineSlack bytes past the line's
// terminator and may store them back unchanged; it changes nothing after
// the run.
int addKanjiRun(KanjiRunStore& store, RunLine line, std::uint8_t* text, int column);

// Records the run of half-width katakana starting at `column` of the
// half-width buffer. Returns its length, or 0 when no storage was available.
int addHalfWidthRun(KanjiRunStore& store, RunLine line, const std::uint8_t* halfWidth, int column);

// Records a character beyond JIS X 0208 at `column` of the display line by
// its UCS-2 code. Returns false when no storage was available.
bool addExtraRun(KanjiRunStore& store, RunLine line, int column, std::uint16_t code);

// Makes room in the text pool for n bytes and a terminator.
bool reserveText(KanjiRunStore& store, int n);

// The page's runs described to `writer` at its end: its two-byte runs
// (with their ruled lines first when they are joined), then its half-width
// runs, then its characters beyond JIS X 0208, each font only when it has
// runs. Joining rewrites the characters the strokes pass through.
void describePageRuns(KanjiRunStore& store, PageWriter& writer, bool joinRuledLines);

// The most ruled segments one run of two-byte characters can hold.
constexpr int kMaxRunSegments = 90;

// The ruled lines for one run of two-byte characters, left to right, into
// `segments`; returns how many. Rewrites the characters in a stroke's
// middle (middleGlyph). The run is as the text pool holds it: its length
// set, slack after it.
int ruledSegments(KanjiRun& kanjiRun, RuledSegment (&segments)[kMaxRunSegments]);

// The PostScript of one page's runs as describePageRuns describes them:
// the PostScript page writer's part for Japanese. Each font's runs come
// in a "save" at the page's scale, their font set before the first run
// (after the two-byte runs' ruled lines), and end in "restore".
class JapanesePostScript {
 public:
  explicit JapanesePostScript(DocumentSink& doc) : doc_(doc) {}
  void start(const RunPlacement& placement, JapaneseFont font);
  void ruledLines(const RunPlacement& placement, std::span<const RuledSegment> segments);
  void runs(const RunPlacement& placement, std::span<const JapaneseRun> runs);
  void end();

 private:
  DocumentSink& doc_;
  JapaneseFont font_ = JapaneseFont::TwoByte;
  bool fontSet_ = false;
};

// The pieces of that PostScript.
// "save", the page's scale and the pitch: how the page body and each set
// of runs laid over it begin.
void writeScaledSave(DocumentSink& doc, int scaleDivisor);
// The font of a set of runs: "/Ryumin-Light-H findfont 10 scalefont setfont".
void writeJapaneseFont(DocumentSink& doc, JapaneseFont font);
// Runs in `font`, each at its place, its bytes in hexadecimal ("ashow" for
// two-byte and half-width runs, "show" for a character beyond JIS X 0208).
// Reads the runs' bytes a block at a time (kDescribedTextSlack).
void writeJapaneseRuns(DocumentSink& doc, const RunPlacement& placement, JapaneseFont font,
                       std::span<const JapaneseRun> runs);
// The strokes of one run, each line width set where it first changes.
void writeRuledLines(DocumentSink& doc, const RunPlacement& placement, std::span<const RuledSegment> segments);
void writeRuledSegment(DocumentSink& doc, const RunPlacement& placement, int column, int line, int length);

// How a box-drawing character (7-bit JIS pair) joins its neighbours.
constexpr int kConnectsRight = 0x01;
constexpr int kConnectsLeft = 0x02;
constexpr int kThickArm = 0x10;
int keisenFlags(std::uint8_t first, std::uint8_t second);

// What a box-drawing character shows when a stroke runs through it: an
// ideographic space, a lighter box character, or itself. Rewrites the pair.
void middleGlyph(std::uint8_t* pair);

}  // namespace tavox
