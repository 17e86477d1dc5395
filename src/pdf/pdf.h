// The PDF writer: the formatter's pages written as PDF directly, one PDF
// page a sheet, as each sheet is made (the page tree and the fonts at the
// end), the same picture as the PostScript document's, with text that can
// be searched and copied line by line.
#pragma once

#include <functional>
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
  // Told the count of sheets written at the end of each.
  std::function<void(int sheets)> onSheet;
};

class PdfPageWriter final : public PageWriter {
 public:
  PdfPageWriter(DocumentDestination& out, const PdfSetup& setup);
  // Into a formatter run's document channel; `result`, when given, is told
  // at the document's end how the PDF came out.
  PdfPageWriter(DocumentSink& sink, const PdfSetup& setup, struct PdfResult* result);
  ~PdfPageWriter() override;
  PdfPageWriter(const PdfPageWriter&) = delete;
  PdfPageWriter& operator=(const PdfPageWriter&) = delete;

  void startSource(const SourceStart& source) override;
  void startPage(const PageStart& page) override;
  void line(const TextLine& line) override;
  void endLines() override;
  void startJapanese(JapaneseFont font) override;
  void ruledLines(std::span<const RuledSegment> segments) override;
  void japaneseRuns(std::span<const JapaneseRun> runs) override;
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
  std::unique_ptr<DocumentDestination> sinkAdapter_;  // before the state, which writes to it
  std::unique_ptr<State> state_;
  struct PdfResult* result_ = nullptr;
};

}  // namespace tavox::pdf

#include "render/render.h"

namespace tavox::pdf {

// The sheet of a paper size, in points.
PdfSetup setupFor(PaperSize paper);

// The host's page writer for a formatter run whose document is this PDF:
// the pages go to the run's document channel as PDF; what the end of the
// file holds is written at the document's end. `result` (which outlives
// the run) says afterwards what went wrong, if anything.
struct PdfResult {
  std::string error;
  int sheets = 0;
  bool ended = false;  // the document's end was written
};
std::function<std::unique_ptr<PageWriter>(DocumentSink&)> pageWriterFactory(const PdfSetup& setup,
                                                                            PdfResult& result);

// One formatter job (argument vector as tavox takes it, argv[0] included)
// as a PDF at `pdfPath`, written directly; PostScript that the formatter
// passes through from its input goes to Ghostscript, as renderPdf takes it.
// The target is taken as formatToPdf takes it (render/render.h): "-",
// a file replaced whole, a device or FIFO written through; nothing is left
// there on failure.
RenderOutcome writePdf(int argc, const char* const* argv, const std::string& pdfPath, const RenderOptions& options,
                       MessageDestination& messages, RenderControl* control = nullptr);

}  // namespace tavox::pdf
