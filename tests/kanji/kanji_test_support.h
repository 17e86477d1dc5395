// A display line built from bytes, and one page's runs with their
// placement and document, for the kanji tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/output.h"
#include "decoding/decoding.h"
#include "kanji/kanji.h"
#include "kanji/run_store.h"

namespace tavox::test {

// A display line's buffer, with the room after the terminator that the
// formatter's line buffers have.
using Line = std::array<std::uint8_t, kDisplayTextBytes + kRunLineSlack>;

inline Line lineOf(const std::string& bytes) {
  Line line{};
  for (std::size_t i = 0; i < bytes.size(); ++i) line[i] = static_cast<std::uint8_t>(bytes[i]);
  return line;
}

// The runs of one page, placed as with line numbers on the default format,
// written into a string.
struct KanjiPage {
  KanjiRunStore runs;
  RunPlacement placement;
  StringDocumentDestination document;
  DocumentSink doc{document};
  // The document so far (flushes the sink).
  const std::string& text() {
    doc.flush();
    return document.text;
  }
};

// The Japanese of a page as the PostScript writer writes it, under the
// page's placement; the other calls write nothing.
class RunsOnlyWriter : public PageWriter {
 public:
  RunsOnlyWriter(DocumentSink& doc, const RunPlacement& placement) : japanese_(doc), placement_(placement) {}
  void startSource(const SourceStart&) override {}
  void startPage(const PageStart&) override {}
  void line(const TextLine&) override {}
  void endLines() override {}
  void startJapanese(JapaneseFont font) override { japanese_.start(placement_, font); }
  void ruledLines(std::span<const RuledSegment> segments) override { japanese_.ruledLines(placement_, segments); }
  void japaneseRuns(std::span<const JapaneseRun> runs) override { japanese_.runs(placement_, runs); }
  void endJapanese() override { japanese_.end(); }
  void endPage(bool) override {}
  void endSheet() override {}
  void endDocument(SheetArrangement, int) override {}

 private:
  JapanesePostScript japanese_;
  const RunPlacement& placement_;
};

// Writes the page's runs as the page's end describes them.
inline void writePage(KanjiPage& t) {
  RunsOnlyWriter writer(t.doc, t.placement);
  describePageRuns(t.runs, writer, t.placement.joinRuledLines);
}

}  // namespace tavox::test
