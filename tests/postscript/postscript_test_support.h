// A page's style and a document sink writing into a string, for the
// PostScript tests.
#pragma once

#include <string>

#include "base/output.h"
#include "postscript/postscript.h"

namespace tavox::test {

struct TestPage {
  StringDocumentDestination document;
  DocumentSink doc{document};
  StringMessageDestination messages;
  MessageSink msg{messages};
  Bitmap logo;
  PageStyle style;  // the defaults: -c120 with line numbers and a header
  // The document so far (flushes the sink).
  const std::string& text() {
    doc.flush();
    return document.text;
  }
};

}  // namespace tavox::test
