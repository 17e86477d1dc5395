// The PDF writer: the formatter's pages written as PDF directly, one PDF
// page a sheet, as each sheet is made (the page tree and the fonts at the
// end), the same picture as the PostScript document's, with text that can
// be searched and copied line by line.
#pragma once

#include <memory>
#include <string>

#include "base/output.h"
#include "pages/page_writer.h"

namespace tavox::pdf {

struct PdfSetup {
  // The sheet in points: A4 unless said otherwise.
  double width = 595;
  double height = 842;
  // The document's title; the first source's file name when empty.
  std::string title;
};

class PdfPageWriter final : public PageWriter {
 public:
  PdfPageWriter(DocumentDestination& out, const PdfSetup& setup);
  ~PdfPageWriter() override;
  PdfPageWriter(const PdfPageWriter&) = delete;
  PdfPageWriter& operator=(const PdfPageWriter&) = delete;

  void startSource(const SourceStart& source) override;
  void startPage(const PageStart& page) override;
  void line(const TextLine& line) override;
  void endLines() override;
  void startJapanese(JapaneseFont font) override;
  void ruledLines(std::span<const RuledSegment> segments) override;
  void japaneseRun(const JapaneseRun& run) override;
  void endJapanese() override;
  void endPage(bool endsSheet) override;
  void endSheet() override;
  void endDocument(SheetArrangement lastArrangement, int pages) override;

  // Writes what the end of the file holds (the fonts, the page tree, the
  // cross-reference table) unless endDocument did. False, with `error`
  // in words, when no whole PDF could be written: a font missing, a write
  // that failed, no page at all.
  bool finish(std::string& error);
  // The PDF pages (sheets) written so far.
  int sheets() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tavox::pdf
