// The formatter: plain text files in, one PostScript document out.
#pragma once

#include <ctime>
#include <functional>
#include <string_view>

#include "base/output.h"

namespace tavox {

struct RunContext;
class SourceStream;

extern const char* const versionText;
extern const char* const versionDate;
extern const char* const bannerYear;
extern const char* const platformNames[3];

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
};

// How a run ended; a failed write outweighs a file that did not open.
enum class FormatterResult {
  complete,          // every named file formatted, the document written whole
  fileNotFormatted,  // a named file could not be opened (the others were formatted), or the contents file not written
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

// The file-name part of a path, after any drive and directory.
std::string_view displayName(std::string_view path);

// Formats one source ("" is standard input); returns its pages or sheets.
int formatFile(RunContext& run, const char* name);
// Formats a source already open; `name` is what the page headers show.
int formatSource(RunContext& run, const char* name, SourceStream& stream);

// Table of contents.
void addContentsEntry(RunContext& run, std::string_view name);
int runContentsPass(RunContext& run);

}  // namespace tavox
