// Everything one formatter run owns: its settings, its channels and its
// working storage. A run builds a fresh context, so every run starts from
// the defaults and two runs never share state.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "decoding/decoder_state.h"
#include "formatter/look_ahead.h"
#include "base/output.h"
#include "formatter/settings.h"
#include "kanji/run_store.h"

namespace tavox {

// The contents file of a run. Its name is removed as soon as mkstemp has
// made it: the file lives only while the run holds it open, so nothing is
// left behind however the run ends (a signal included).
struct ContentsFile {
  std::FILE* file = nullptr;  // written while the files print, read back for the contents pass
  int entryCount = 0;

  ContentsFile() = default;
  ContentsFile(const ContentsFile&) = delete;
  ContentsFile& operator=(const ContentsFile&) = delete;
  ~ContentsFile() { close(); }
  void close();
};

struct RunContext {
  RunContext(DocumentDestination& document, MessageDestination& messages, int standardInputFd)
      : doc(document), msg(messages), standardInputFd(standardInputFd) {}

  FormatterSettings settings;
  DocumentSink doc;
  MessageSink msg;
  int standardInputFd;
  // Dates a standard-input document (empty: the system clock).
  std::function<std::time_t()> clock;
  DecoderState decoders;
  LookAhead lookAhead;
  KanjiRunStore runs;
  ContentsFile contents;
  // Set when a source could not be formatted: a named file that did not
  // open, or a contents file that could not be written.
  bool sourceFailed = false;
  // The lineCount the document declares at this point (0 before the prologue).
  int documentLineCount = 0;
  // Bytes already taken from standard input to see whether it is PostScript;
  // a formatted standard input starts with them.
  std::string standardInputPeek;
};

}  // namespace tavox
