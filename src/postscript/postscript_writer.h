// The page writer that draws the described pages as PostScript: the
// document tavox has always written, byte for byte.
#pragma once

#include "base/output.h"
#include "kanji/kanji.h"
#include "pages/page_writer.h"
#include "postscript/line_prefix.h"
#include "postscript/postscript.h"

namespace tavox {

class PostScriptWriter : public PageWriter {
 public:
  explicit PostScriptWriter(DocumentSink& doc) : doc_(doc), japanese_(doc) {}

  void startSource(const SourceStart& source) override;
  void startPage(const PageStart& page) override;
  void line(const TextLine& line) override;
  PlainLines plainLines(const PlainLineBatch& batch) override;
  void endLines() override;
  void startJapanese(JapaneseFont font) override;
  void ruledLines(std::span<const RuledSegment> segments) override;
  void japaneseRuns(std::span<const JapaneseRun> runs) override;
  void endJapanese() override;
  void endPage(bool endsSheet) override;
  void endSheet() override;
  void endDocument(SheetArrangement lastArrangement, int pages) override;

 private:
  [[gnu::noinline]] void writeFormFeedSeparators(std::span<const FormFeedMark> formFeeds);
  // Brings the line prefix to `number`: one step on, as lines go, or a jump.
  void numberTo(long long number) {
    if (number == prefixNumber_) return;
    if (number == prefixNumber_ + 1) [[likely]] {
      prefix_.increment();
    } else {
      prefix_.assign(number);
    }
    prefixNumber_ = number;
  }

  DocumentSink& doc_;
  DocumentFrame frame_;
  PageStyle style_;
  RunPlacement placement_;
  PageHeaderText headerText_;
  SheetPosition position_;
  // "NextLine (%4d ) show " for the number prefixNumber_, counted up in place.
  LinePrefix prefix_;
  long long prefixNumber_ = 0;
  JapanesePostScript japanese_;
};

}  // namespace tavox
