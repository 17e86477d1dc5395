#include "frontend/print_job.h"

#include <cerrno>
#include <cstdio>

#include "formatter/formatter.h"
#include "frontend/file_loader.h"
#include "frontend/message_log.h"
#include "frontend/printer_info.h"
#include "frontend/texts.h"

namespace tavox {

namespace {

std::string limited(const std::optional<std::string>& text, std::size_t max) {
  if (!text) return "";
  return text->size() > max ? text->substr(0, max) : *text;
}

std::string limited(const std::string& text, std::size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The failure path of a printer or document that cannot be opened: the
// failure text, then the spooler's text for the code, each in a message
// box; nothing in the log.
PrintJobResult failToOpen(Spooler& spooler, JobUi& ui, const char* format, const std::string& argument) {
  long code = spooler.lastError();
  char text[128];
  std::snprintf(text, sizeof text, format, argument.c_str(), code);
  ui.showBox(text);
  std::string system = spooler.errorText(code);
  if (system.size() > 127) system.resize(127);
  ui.showBox(system);
  return {JobStatus::notOpened, false, std::string(text) + "\n" + system};
}

bool cancelled(const PrintJobContext& context) {
  return context.cancel != nullptr && context.cancel->load(std::memory_order_relaxed);
}

// How the document goes to this printer.
DocumentFormat formatFor(const Spooler& spooler, const PrintJobRequest& request, bool passThrough) {
  const bool unfiltered = request.send == SendChoice::postscript ||
                          (request.send == SendChoice::automatic && spooler.takesRawDocuments());
  if (unfiltered) return DocumentFormat::raw;
  // Files passed through are someone else's PostScript: the spooler's own
  // filters convert them.
  return passThrough ? DocumentFormat::postscript : DocumentFormat::renderedPdf;
}

// A document destination that stops taking bytes once the job is cancelled
// or the spooler lost them.
class JobDocument : public DocumentDestination {
 public:
  JobDocument(Spooler& spooler, const PrintJobContext& context) : spooler_(spooler), context_(context) {}
  // A cancelled job or a spooler that lost the bytes ends the formatter's
  // run at once.
  int write(const char* data, std::size_t size) override {
    if (cancelled(context_)) return ECANCELED;
    if (!spooler_.writing()) return EIO;
    spooler_.write(data, size);
    return spooler_.writing() ? 0 : EIO;
  }

 private:
  Spooler& spooler_;
  const PrintJobContext& context_;
};

// Runs the formatter into the job.
FormatterResult formatInto(JobDocument& job, const PrintJobRequest& request, const std::vector<std::string>& options,
                const std::vector<std::string>& files, MessageLog& log) {
  std::vector<const char*> vector;
  vector.reserve(2 + options.size() + files.size());
  vector.push_back("tavox");
  vector.push_back(request.layoutOption.c_str());
  for (const std::string& option : options) vector.push_back(option.c_str());
  for (const std::string& file : files) vector.push_back(file.c_str());
  LogMessageDestination messages(log);
  FormatterHost host{job, messages, request.standardInputFd};
  return formatterMain(static_cast<int>(vector.size()), vector.data(), host);
}

// Passes the files through; false when one of them could not be.
bool passThrough(JobDocument& job, const std::vector<std::string>& files, MessageLog& log) {
  DocumentSink sink(job);
  bool all = true;
  for (const std::string& file : files) all = passThroughFile(file.c_str(), sink, log) && all;
  sink.flush();
  return all;
}

}  // namespace

std::vector<std::string> jobOptions(const PrintJobRequest& request, JobUi* ui) {
  return checkOptions(limited(request.optionText, 127), ui);
}

std::vector<std::string> jobFiles(const PrintJobRequest& request) {
  return request.files.empty() ? expandFileList(request.directory, request.fileText)
                               : expandFileArguments(request.directory, request.files);
}

PrintJobResult runPrintJob(Spooler& spooler, const PrintJobRequest& request, const PrintJobContext& context) {
  JobUi fallbackUi;
  JobUi& ui = context.ui != nullptr ? *context.ui : fallbackUi;
  const std::string device = limited(context.printer.device, 127);
  const std::string port = limited(context.printer.port, 63);
  const std::string fileText = request.fileText;
  MessageLog& log = context.log;

  const PrintJobResult cancelledJob{JobStatus::cancelled, false, "the job was cancelled"};
  // The cancel flag is the caller's for this job alone: the spooler, which
  // may outlive it (the dialog's, a test's), lets go of it on every way out.
  struct CancelWatchScope {
    Spooler& spooler;
    ~CancelWatchScope() { spooler.watchCancel(nullptr); }
  } cancelWatch{spooler};
  spooler.watchCancel(context.cancel);
  if (cancelled(context)) return cancelledJob;
  if (!spooler.openPrinter(device)) {
    // A cancel while the printer was being opened is no failure to report.
    if (cancelled(context)) return cancelledJob;
    return failToOpen(spooler, ui, "OpenPrinter for '%s' failed: %ld", device);
  }
  const bool passingThrough = request.layoutOption == kPassThroughOption;
  spooler.setDocumentFormat(formatFor(spooler, request, passingThrough));
  if (!spooler.startDocument(fileText, port)) {
    spooler.closePrinter();
    if (cancelled(context)) return cancelledJob;
    return failToOpen(spooler, ui, "StartDocPrinter on '%s' failed: %ld", port);
  }
  ui.showWaitCursor();
  const std::vector<std::string> files = jobFiles(request);
  // What became of the files: the formatter's word, or the pass-through's.
  FormatterResult formatted = FormatterResult::complete;
  {
    JobDocument job(spooler, context);
    if (!passingThrough) {
      const std::vector<std::string> options = jobOptions(request, &ui);
      std::string echo;
      for (const std::string& option : options) echo += option + ' ';
      if (echo.size() > 255) echo.resize(255);
      log.message("tavox %s %s%s", request.layoutOption.c_str(), echo.c_str(), fileText.c_str());
      formatted = formatInto(job, request, options, files, log);
    } else {
      log.message("tavox %s %s", request.layoutOption.c_str(), fileText.c_str());
      if (!passThrough(job, files, log)) formatted = FormatterResult::fileNotFormatted;
    }
  }
  ui.restoreCursor();
  spooler.endDocument();
  const SpoolerOutcome outcome = spooler.outcome();
  spooler.closePrinter();

  PrintJobResult result;
  result.fileFailed = formatted == FormatterResult::fileNotFormatted;
  result.pictureFailed = formatted == FormatterResult::pictureNotLoaded;
  result.message = outcome.words;
  switch (outcome.kind) {
    case SpoolerOutcome::Kind::delivered:
      result.status = JobStatus::printed;
      break;
    case SpoolerOutcome::Kind::queued:
      result.status = JobStatus::queued;
      break;
    case SpoolerOutcome::Kind::empty:
      result.status = JobStatus::nothingPrinted;
      if (result.message.empty()) result.message = "nothing was printed";
      break;
    case SpoolerOutcome::Kind::failed:
      result.status = JobStatus::failed;
      break;
    case SpoolerOutcome::Kind::cancelled:
      result.status = JobStatus::cancelled;
      if (result.message.empty()) result.message = "the job was cancelled";
      break;
  }
  return result;
}

std::string jobEndLine(std::string_view fileText, const PrintJobResult& result) {
  const std::string job = "The job " + cutLogText(fileText);
  switch (result.status) {
    case JobStatus::printed: return job + " was printed.";
    case JobStatus::queued: return job + " is queued: " + result.message;
    case JobStatus::failed: return job + " failed: " + result.message;
    case JobStatus::cancelled: return job + " was cancelled.";
    case JobStatus::notOpened:
    case JobStatus::nothingPrinted: return "";
  }
  return "";
}

PrintJobResult printCommand(Spooler& spooler, const PrintJobRequest& request, const PrintJobContext& context) {
  if (request.fileText.empty() && request.files.empty()) {
    showMessageBox(texts::selectFileName, caption(), BoxIcon::error, true);
    return {JobStatus::notOpened, false, texts::selectFileName};
  }
  PrintJobResult result = runPrintJob(spooler, request, context);
  if (result.status == JobStatus::failed) {
    JobUi fallbackUi;
    (context.ui != nullptr ? *context.ui : fallbackUi).showBox(result.message);
  }
  return result;
}

PrintJobResult printCommand(Spooler& spooler, const PrintJobRequest& request, JobUi* ui) {
  return printCommand(spooler, request, PrintJobContext{printerInfo(), messageLog(), ui});
}

}  // namespace tavox
