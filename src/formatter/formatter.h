// The formatter: plain text files in, one document out (PostScript, or
// what the host's page writer makes of the pages). What a
// host needs: the binding of a run, its entry, its result and the usage
// banner (the run's inner parts are in formatter/run.h).
#pragma once

#include <ctime>
#include <functional>
#include <memory>

#include "base/output.h"
#include "pages/page_writer.h"

namespace tavox {

// The version the usage banner and the programs' --version show.
extern const char* const versionText;

// How a host binds a run: where the document and the messages go, what
// stands for standard input, and the clock that dates a standard-input
// document (empty: the system clock).
struct FormatterHost {
  DocumentDestination& document;
  MessageDestination& messages;
  int standardInputFd = 0;
  std::function<std::time_t()> clock = {};
  // A line naming the option not understood, before the usage banner (the
  // command's way); the print job's log shows the banner alone.
  bool nameBadOption = false;
  // The writer the pages are described to, drawing into the run's
  // document channel (empty, or giving none: PostScript, the document
  // tavox writes). PostScript passed through from standard input goes to
  // the channel as it is, whatever the writer.
  std::function<std::unique_ptr<PageWriter>(DocumentSink&)> pageWriter = {};
};

// How a run ended; a failed write outweighs a file that did not open.
enum class FormatterResult {
  complete,          // every named file formatted, the document written whole
  fileNotFormatted,  // a source did not open or could not be read (the others were formatted), or the contents file failed
  pictureNotLoaded,  // every source formatted, but a -b picture did not load: the pages went without it
  writeFailed,       // the document could not be written; the run stopped at the first failed write
  usage,             // options not understood (or nothing to read): the usage banner, no document
};

// The command's exit status for a result: 0, 1 (a file or the document
// failed) or 2 (usage).
int exitStatus(FormatterResult result);

// Runs the formatter over an argument vector ("tavox", options, files).
FormatterResult formatterMain(int count, const char* const* vector, FormatterHost& host);

// The usage banner, one message per line.
void printUsage(MessageSink& messages);
void printUsage(MessageDestination& messages);

}  // namespace tavox
