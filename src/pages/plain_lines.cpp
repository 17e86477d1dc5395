#include "pages/plain_lines.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavox {

namespace {

// The widest page has 180 columns; room for that, a tab's blanks and the
// slack a writer may read.
constexpr int kWidestLine = 256;

// What one source line holds, measured from `at`.
struct SourceLine {
  std::size_t end = 0;  // past its line end; 0 when it is not plain or not narrower than the width
  int length = 0;       // its text, trailing blanks removed
  bool hasEscapes = false;
};

SourceLine measure(const std::uint8_t* bytes, std::size_t available, std::size_t at, PlainLineShape shape,
                   char* text) {
  SourceLine line;
  int column = 0;
  for (std::size_t k = at; k < available; ++k) {
    const std::uint8_t c = bytes[k];
    if (c == '\n' || (c == '\r' && k + 1 < available && bytes[k + 1] == '\n')) {
      line.end = k + (c == '\r' ? 2 : 1);
      break;
    }
    if (c == '\t') {
      const int stop = column + shape.tabWidth - column % shape.tabWidth;
      if (stop >= shape.width) return {};
      std::memset(text + column, ' ', static_cast<std::size_t>(stop - column));
      column = stop;
      continue;
    }
    if (c < 0x20 || c >= 0x7F || column + 1 >= shape.width) return {};
    line.hasEscapes |= c == '\\' || c == '(' || c == ')';
    text[column++] = static_cast<char>(c);
  }
  while (column > 0 && text[column - 1] == ' ') --column;
  line.length = column;
  return line;
}

}  // namespace

PlainLines describePlainLines(const PlainLineBatch& batch, PageWriter& writer) {
  PlainLines done;
  const PlainLineShape shape = batch.shape;
  if (shape.width < 1 || shape.width > kWidestLine - 32 || shape.tabWidth < 1) return done;
  const std::uint8_t* bytes = nullptr;
  const std::size_t available = batch.source.available(&bytes);
  char text[kWidestLine + kDescribedTextSlack];
  std::size_t taken = 0;
  while (done.displayLines < batch.maxDisplayLines) {
    const SourceLine source = measure(bytes, available, taken, shape, text);
    if (source.end == 0) break;
    TextLine line;
    line.row = batch.row + done.displayLines;
    line.label = batch.numbered ? LineLabel::Number : LineLabel::None;
    line.number = batch.numbered ? batch.firstNumber + done.sourceLines : 0;
    line.text = {text, static_cast<std::size_t>(source.length)};
    line.hasEscapes = source.hasEscapes;
    writer.line(line);
    taken = source.end;
    ++done.displayLines;
    ++done.sourceLines;
  }
  batch.source.consume(taken);
  return done;
}

}  // namespace tavox
