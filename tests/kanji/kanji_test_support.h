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

}  // namespace tavox::test
