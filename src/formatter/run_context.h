// Everything one formatter run owns besides its options: its channels, its
// progress, the page writer (which keeps the document frame) and its working storage. A run
// builds a fresh context, so every run starts from the defaults and two
// runs never share state.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "base/output.h"
#include "decoding/decoder_state.h"
#include "formatter/look_ahead.h"
#include "kanji/run_store.h"
#include "pages/page_writer.h"

namespace tavox {

// The contents file of a run, an anonymous temporary file: it lives only
// while the run holds it open, so nothing is left behind however the run
// ends (a signal included).
struct ContentsFile {
  std::FILE* file = nullptr;  // written while the files print, read back for the contents pass
  int entryCount = 0;

  ContentsFile() = default;
  ContentsFile(const ContentsFile&) = delete;
  ContentsFile& operator=(const ContentsFile&) = delete;
  ~ContentsFile() { close(); }
  void close();
};

// How far the run has come.
struct RunProgress {
  int totalPages = 0;  // pages (or sheets, where the count is of sheets) of the files so far
  // A source could not be formatted: a named file that did not open or
  // could not be read into the look-ahead, a source whose reading failed
  // before its end, a -b picture that did not load, or a contents file not
  // written or read back.
  bool sourceFailed = false;
  // A byte 26 (Ctrl-Z) ended the source formatted last, and text followed it.
  bool textAfterCtrlZ = false;
};

struct RunContext {
  RunContext(DocumentDestination& document, MessageDestination& messages, int standardInputFd)
      : doc(document), msg(messages), standardInputFd(standardInputFd) {}

  DocumentSink doc;
  MessageSink msg;
  int standardInputFd;
  // Dates a standard-input document (empty: the system clock).
  std::function<std::time_t()> clock;
  DecoderState decoders;
  LookAhead lookAhead;
  KanjiRunStore runs;
  ContentsFile contents;
  RunProgress progress;
  // What the pages are described to: the host's writer, or PostScript.
  std::unique_ptr<PageWriter> writer;
  Bitmap logo;  // the last -b picture that loaded whole
  // Bytes already taken from standard input to see whether it is PostScript;
  // a formatted standard input starts with them.
  std::string standardInputPeek;
};

}  // namespace tavox
