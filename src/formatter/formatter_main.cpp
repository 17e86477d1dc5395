// The formatter entry: options, the files in order, the contents pass, the
// trailer and the counts.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_name.h"
#include "base/system.h"
#include "formatter/formatter.h"
#include "formatter/run.h"
#include "postscript/postscript_writer.h"

namespace tavox {

const char* const versionText = "4.06";

namespace {

constexpr const char* kVersionDate = "Jun-07-2001";
constexpr const char* kBannerYear = "2001";
constexpr const char* kPlatformName = "Windows95/NT";

}  // namespace

void printUsage(MessageSink& m) {
  m.diagnostic("tavox for %s Version %s, %s\n", kPlatformName, versionText, kVersionDate);
  m.diagnostic("PostScript formatter for Ascii file with EUC|SJIS-kanji\n");
  m.diagnostic("Copyright (C) %s the tavox developers\n", kBannerYear);
  m.diagnostic("----------------------------------------------\n");
  m.diagnostic("tavox [-option(s)] file\n");
  m.diagnostic("----------------------------------------------\n");
  m.diagnostic("\t-bxxx\tprint bitmap (xxx=bitmap file)\n");
  m.diagnostic("\t-dn\tctl-l dashed line width (0<n<10)\n");
  m.diagnostic("\t-euc\tEUC code.\n");
  m.diagnostic("\t-fn\tfont (n=0:Courier|1:Bold|2:Oblique|3:BO)\n");
  m.diagnostic("\t-l\tuse ctl-l\n");
  m.diagnostic("\t-mn\tmokuji (n=0:Times|1:Italic|2:Bold|3:BI)\n");
  m.diagnostic("\t-nh\tdon't print header.\n");
  m.diagnostic("\t-nl\tdon't print line no.\n");
  m.diagnostic("\t-nt\tdon't print a4tray.\n");
  m.diagnostic("\t-pagenn\toutput page (nn>0)\n");
  m.diagnostic("\t-tnn\ttab (0<nn<21)\n");
  m.diagnostic("\t-k\tconnect keisen\n");
  m.diagnostic("\t-space\tadd space to line pitch.\n");
  m.diagnostic("\t-sjis\tShift-JIS code.\n");
  m.diagnostic("\t-utf8\tUTF-8 code.\n");
}

void printUsage(MessageDestination& messages) {
  MessageSink sink(messages);
  printUsage(sink);
}

namespace {

// Opens the contents file of a run: a file nobody else can find, gone once
// closed.
void openContentsFile(RunContext& run) {
  const int fd = system::openAnonymousTemporaryFile();
  if (fd < 0) {
    run.msg.diagnostic("temp file name create error.\n");
    return;
  }
  run.contents.file = ::fdopen(fd, "w+b");
  if (run.contents.file == nullptr) {
    system::closeDescriptor(fd);
    run.msg.diagnostic("temp file open error.\n");
  }
}

// Peeks at standard input: "%!" or "%%" means it already is PostScript.
bool isPostScriptStream(RunContext& run) {
  std::string& peek = run.standardInputPeek;
  auto readOne = [&]() {
    char c;
    const std::ptrdiff_t n = system::readSome(run.standardInputFd, &c, 1);
    if (n == 1) peek.push_back(c);
    return n == 1;
  };
  if (!readOne() || peek[0] != '%') return false;
  return readOne() && (peek[1] == '%' || peek[1] == '!');
}

// Copies standard input unchanged to the document: the peeked bytes, then
// the rest, up to its end or a read that fails.
void passThroughStandardInput(RunContext& run) {
  run.doc.put(run.standardInputPeek);
  char buffer[1 << 16];
  while (!run.doc.failed()) {
    const std::ptrdiff_t n = system::readSome(run.standardInputFd, buffer, sizeof buffer);
    if (n < 0) reportReadError(run, "standard input", errno);
    if (n <= 0) break;
    run.doc.put(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  run.doc.flush();
}

void reportCount(RunContext& run, std::string_view name, int pages) {
  run.msg.diagnostic("%.*s%s%d page\n", static_cast<int>(name.size()), name.data(),
                     name.size() >= 8 ? "\t" : "\t\t", pages);
}

// A warning, not a failure: the source printed, but not all of it as itself.
// The geta mark is written in UTF-8, as the terminal and the dialog's log
// read the messages.
void reportNotPrintable(RunContext& run, std::string_view name) {
  const int count = run.decoders.notPrintable;
  if (count == 0) return;
  run.msg.diagnostic("%.*s: %d characters not printable, shown as \xE3\x80\x93\n", static_cast<int>(name.size()),
                     name.data(), count);
}

// A warning too: text after a byte 26, which ends the input as on DOS, was
// not printed.
void reportTextAfterCtrlZ(RunContext& run, std::string_view name) {
  if (!run.progress.textAfterCtrlZ) return;
  run.msg.diagnostic("%.*s: the rest after Ctrl-Z (byte 26) not printed\n", static_cast<int>(name.size()),
                     name.data());
}

// The end of a run whose document could not be written. A reader that went
// away (a closed pipe) is not worth a word, as with other filters; any other
// failure is said in the system's words.
FormatterResult writeFailed(RunContext& run) {
  const int error = run.doc.writeError();
  if (error != EPIPE) run.msg.diagnostic("tavox: write error: %s\n", system::errorText(error).c_str());
  return FormatterResult::writeFailed;
}

FormatterResult usage(RunContext& run, const char* optionNotUnderstood) {
  if (optionNotUnderstood != nullptr)
    run.msg.diagnostic("tavox: option not understood: %s\n", optionNotUnderstood);
  printUsage(run.msg);
  return FormatterResult::usage;
}

}  // namespace

void reportReadError(RunContext& run, const char* what, int error) {
  run.msg.readError(what, error);
  run.progress.sourceFailed = true;
}

int exitStatus(FormatterResult result) {
  switch (result) {
    case FormatterResult::complete: return 0;
    case FormatterResult::fileNotFormatted:
    case FormatterResult::pictureNotLoaded:
    case FormatterResult::writeFailed: return 1;
    case FormatterResult::usage: return 2;
  }
  return 1;
}

FormatterResult formatterMain(int count, const char* const* vector, FormatterHost& host) {
  RunContext run(host.document, host.messages, host.standardInputFd);
  run.clock = host.clock;
  if (host.pageWriter) run.writer = host.pageWriter(run.doc);
  if (!run.writer) run.writer = std::make_unique<PostScriptWriter>(run.doc);
  const ParsedArguments parsed = parseOptions(count, vector, run.msg, run.logo);
  if (!parsed.valid) return usage(run, host.nameBadOption ? parsed.optionNotUnderstood : nullptr);
  const FormatterOptions& options = parsed.options;
  const PageStyle style = pageStyle(options, run.logo);
  RunProgress& progress = run.progress;
  // The run goes on without a picture that did not load, and fails; a
  // source that failed is said first.
  auto outcome = [&] {
    if (progress.sourceFailed) return FormatterResult::fileNotFormatted;
    return parsed.logoFailed ? FormatterResult::pictureNotLoaded : FormatterResult::complete;
  };

  int lastFileResult = 0;
  if (parsed.anyFileArgument) {
    if (options.contents) openContentsFile(run);
    for (int i = 1; i < count; ++i) {
      const char* element = vector[i];
      if (!parsed.namesFile(i, element)) continue;
      lastFileResult = formatFile(run, options, element);
      // A file's count is said only once its pages have been delivered.
      run.doc.flush();
      if (run.doc.failed()) return writeFailed(run);
      std::string_view name = displayName(element);
      if (lastFileResult <= 0) {
        reportTextAfterCtrlZ(run, name);
        continue;
      }
      if (run.contents.file != nullptr)
        addContentsEntry(run.contents, name, style.printedPageNumber(progress.totalPages + 1));
      reportCount(run, name, lastFileResult);
      reportNotPrintable(run, name);
      reportTextAfterCtrlZ(run, name);
      progress.totalPages += lastFileResult;
    }
  } else {
    if (system::isInteractive(run.standardInputFd)) return usage(run, nullptr);
    if (!options.formatPostScript && isPostScriptStream(run)) {
      passThroughStandardInput(run);
      if (run.doc.failed()) return writeFailed(run);
      return outcome();
    }
    const int pages = formatFile(run, options, "");
    if (run.doc.failed()) return writeFailed(run);
    if (pages > 0) reportNotPrintable(run, "standard input");
    reportTextAfterCtrlZ(run, "standard input");
    progress.totalPages += pages;
  }

  // A left half that is the run's last page still needs its sheet shown.
  if (style.arrangement() == SheetArrangement::LeftRight && progress.totalPages % 2 == 1) run.writer->endSheet();

  // The trailer counts sheets by the arrangement of the last pages written,
  // the contents pages' when there are any.
  SheetArrangement lastArrangement = style.arrangement();
  int contentsPages = 0;
  if (run.contents.file != nullptr) {
    if (progress.totalPages > 0 && options.contents) {
      const FormatterOptions contentsOptions = contentsPassOptions(options);
      contentsPages = runContentsPass(run, contentsOptions);
      lastArrangement = arrangementOf(contentsOptions.format);
    }
    run.contents.close();
  }

  run.writer->endDocument(lastArrangement, progress.totalPages);
  run.doc.flush();
  if (run.doc.failed()) return writeFailed(run);
  if (progress.totalPages > 0 && lastFileResult < progress.totalPages)
    run.msg.diagnostic("Total %d page.\n", progress.totalPages);
  if (contentsPages > 0) run.msg.diagnostic("Table of contents %d page.\n", contentsPages);
  // The run's storage goes with its context.
  return outcome();
}

}  // namespace tavox
