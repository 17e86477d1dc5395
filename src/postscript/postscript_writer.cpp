/*
 * Turns the events of a page (source start, page start, lines, Japanese runs, page end) into
 * PostScript in one sink, so the order of calls is the order of the output. startSource comes
 * first, since the later calls use the style, placement and header text it keeps. Lines arrive one
 * at a time through line(), or in bulk through plainLines(), which takes them straight from the
 * source; both share one number prefix, counted up in place.
 */
#include "postscript/postscript_writer.h"

#include <cstring>

#include "base/byte_scan.h"
#include "postscript/plain_lines.h"

namespace tavox {

namespace {

// A text that ends in an escaped byte leaves k at its length, so the next scan reads a whole block
// beyond the text; the slack must hold all of it.
static_assert(scan::kTextBlock <= kDescribedTextSlack, "a described text is read a block at a time");

// "(" text ") show\n" with "\", "(" and ")" escaped, copied a block at a
// time up to the next byte to escape: the text has slack after it, and the
// room reserved allows the overrun, which the next piece overwrites.
// Out of line: few lines need it, and the usual line's call stays small.
[[gnu::noinline]] void putShownText(DocumentSink& doc, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t length = text.size();
  // At worst every byte is escaped; the 8 are "(" and the seven bytes of ") show\n".
  char* const start = doc.reserve(2 * length + 8 + scan::kTextBlock);
  char* p = start;
  *p++ = '(';
  for (std::size_t k = 0;;) {
    const auto n = static_cast<std::size_t>(scan::firstTextAttention(bytes + k));
    std::memcpy(p, bytes + k, scan::kTextBlock);
    // A mark found in the slack ends the loop too, and p moves only by what is left of the text.
    // For "a(b" the commit is 12 bytes: 1, then 4 with the backslash, then 7.
    if (k + n >= length) {
      p += length - k;
      break;
    }
    p += n;
    k += n;
    const std::uint8_t c = bytes[k];
    if (c == '\\' || c == '(' || c == ')') *p++ = '\\';
    *p++ = static_cast<char>(c);
    ++k;
  }
  std::memcpy(p, ") show\n", 7);
  doc.commit(static_cast<std::size_t>(p + 7 - start));
}

// "(" text ") show\n" for a text with nothing to escape, copied a block at
// a time.
void putText(DocumentSink& doc, std::string_view text) {
  const std::size_t length = text.size();
  char* const start = doc.reserve(length + 8 + scan::kTextBlock);
  start[0] = '(';
  for (std::size_t j = 0; j < length; j += scan::kTextBlock) std::memcpy(start + 1 + j, text.data() + j, scan::kTextBlock);
  // Written after the blocks, whose overrun would otherwise cover it.
  std::memcpy(start + 1 + length, ") show\n", 7);
  doc.commit(length + 8);
}

constexpr std::string_view kUnnumberedPrefix = "NextLine ";
constexpr std::string_view kContinuationPrefix = "NextLine (     ) show ";

}  // namespace

void PostScriptWriter::startSource(const SourceStart& source) {
  style_ = source.style;
  placement_ = {style_.lineNumberWidth, style_.scaleDivisor(), false, style_.ruleAdjustment};
  if (!frame_.prologueWritten) {
    // Only the first source gets the prologue; a later one declares its line count only when it
    // differs from the one in force.
    writePrologue(doc_, frame_, style_, source.lineCount);
  } else if (frame_.declaredLineCount != source.lineCount) {
    writeLineCount(doc_, frame_, source.lineCount);
  }
  headerText_ = pageHeaderText(style_, source.date, source.fileName);
}

void PostScriptWriter::startPage(const PageStart& page) {
  position_ = page.position;
  writePageHeader(doc_, style_, page.position, headerText_);
}

void PostScriptWriter::line(const TextLine& line) {
  switch (line.label) {
    case LineLabel::None:
      doc_.put(kUnnumberedPrefix);
      break;
    case LineLabel::Continuation:
      doc_.put(kContinuationPrefix);
      break;
    case LineLabel::Number:
      numberTo(line.number);
      prefix_.write(doc_);
      break;
  }
  if (!line.formFeeds.empty()) [[unlikely]]
    writeFormFeedSeparators(line.formFeeds);
  if (line.text.empty()) {
    // The prefix has no line feed of its own, so an empty text must still end the line.
    doc_.put('\n');
  } else if (line.hasEscapes) {
    putShownText(doc_, line.text);
  } else {
    putText(doc_, line.text);
  }
}

void PostScriptWriter::writeFormFeedSeparators(std::span<const FormFeedMark> formFeeds) {
  for (const FormFeedMark& mark : formFeeds) writeFormFeedSeparator(doc_, style_, position_, mark.column, mark.textFollows);
}

PlainLines PostScriptWriter::plainLines(const PlainLineBatch& batch) {
  // One line is written whole or not at all, without the batch's setting up.
  if (batch.maxDisplayLines == 1) {
    std::string_view prefix = kUnnumberedPrefix;
    if (batch.numbered) {
      numberTo(batch.firstNumber);
      prefix = prefix_.text();
    }
    return writePlainLine(batch.source, doc_, batch.shape, prefix) ? PlainLines{1, 1} : PlainLines{};
  }
  if (!batch.numbered) return writePlainLines(batch.source, doc_, batch.shape, nullptr, batch.maxDisplayLines);
  // The batch counts up before it places each prefix, so it starts one below: for a first number
  // of 10 the prefix stands at 9.
  numberTo(batch.firstNumber - 1);
  const PlainLines done = writePlainLines(batch.source, doc_, batch.shape, &prefix_, batch.maxDisplayLines);
  // The batch moved prefix_ itself, once per source line. Three source lines shown as four display
  // lines add 3, which keeps the number and its text in step.
  prefixNumber_ += done.sourceLines;
  return done;
}

// Ends the scaled save that the page header opened for the body.
void PostScriptWriter::endLines() { doc_.put("restore\n"); }

void PostScriptWriter::startJapanese(JapaneseFont font) { japanese_.start(placement_, font); }

void PostScriptWriter::ruledLines(std::span<const RuledSegment> segments) {
  japanese_.ruledLines(placement_, segments);
}

void PostScriptWriter::japaneseRuns(std::span<const JapaneseRun> runs) { japanese_.runs(placement_, runs); }

void PostScriptWriter::endJapanese() { japanese_.end(); }

void PostScriptWriter::endPage(bool endsSheet) {
  // Logical pages can share a sheet, which is put out only after its last one.
  if (endsSheet) writeShowpage(doc_);
}

void PostScriptWriter::endSheet() { writeShowpage(doc_); }

void PostScriptWriter::endDocument(SheetArrangement lastArrangement, int pages) {
  writeTrailer(doc_, frame_, lastArrangement, pages);
}

}  // namespace tavox
