// Plain lines for a writer that wants each one's text: a batch cut into
// TextLines, for writers whose plainLines() has no one-pass form of its
// own (the PostScript writer has one).
#pragma once

#include "pages/page_writer.h"

namespace tavox {

// Takes the batch's plain source lines from its source, one display line
// each, and describes each to writer.line() as the formatter would have:
// its row, its label, its text with the tabs laid as blanks and trailing
// blanks removed. Takes only lines narrower than the width; stops before
// the first that is not plain or is wider, leaving it to the formatter.
PlainLines describePlainLines(const PlainLineBatch& batch, PageWriter& writer);

}  // namespace tavox
