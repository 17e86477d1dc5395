#include "frontend/print_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "base/unique_fd.h"

#include "formatter/formatter.h"
#include "frontend/file_loader.h"
#include "frontend/message_log.h"
#include "frontend/pdf_document.h"
#include "frontend/texts.h"

namespace tavox {

namespace {

std::string limited(const std::string& text, std::size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The failure path of a printer or document that cannot be opened: the
// failure text, then the spooler's text for the code, each in a message
// box; nothing in the log.
PrintJobResult failToOpen(const SpoolFailure& failure, JobUi& ui, const std::string& device, const std::string& port) {
  const bool atPrinter = failure.stage == SpoolFailure::Stage::printer;
  char text[128];
  std::snprintf(text, sizeof text, atPrinter ? "OpenPrinter for '%s' failed: %ld" : "StartDocPrinter on '%s' failed: %ld",
                (atPrinter ? device : port).c_str(), failure.code);
  ui.showBox(text);
  std::string system = failure.words;
  if (system.size() > 127) system.resize(127);
  ui.showBox(system);
  return {JobStatus::notOpened, false, std::string(text) + "\n" + system};
}

bool cancelled(const PrintJobContext& context) {
  return context.cancel != nullptr && context.cancel->load(std::memory_order_relaxed);
}

// How the document goes to this printer: PostScript unfiltered to a raw
// queue (or when asked), else PDF rendered here; files passed through are
// someone else's PostScript, which the spooler's own filters convert.
// The queue is asked only when the choice depends on it.
struct FormatChoice {
  std::optional<DocumentFormat> format;  // none: the queue could not be asked, see failure
  SpoolFailure failure;
};
FormatChoice formatFor(Spooler& spooler, const std::string& device, const PrintJobRequest& request, bool passThrough,
                       const std::atomic<bool>* cancel) {
  bool unfiltered = request.send == SendChoice::postscript;
  if (request.send == SendChoice::automatic) {
    Spooler::KindAnswer answer = spooler.queueKind(device, cancel);
    if (!answer.kind) return {std::nullopt, answer.failure};
    unfiltered = *answer.kind == QueueKind::raw;
  }
  if (unfiltered) return {DocumentFormat::raw, {}};
  return {passThrough ? DocumentFormat::postscript : DocumentFormat::pdf, {}};
}

// Where the job's document goes: straight to the spool job, or into the
// render of its PDF. It stops taking bytes once the job is cancelled or
// bytes were lost, which ends the formatter's run at once.
class JobDocument : public DocumentDestination {
 public:
  JobDocument(SpoolJob& spool, PdfDocument* pdf, const PrintJobContext& context)
      : spool_(spool), pdf_(pdf), context_(context) {}
  int write(const char* data, std::size_t size) override {
    if (cancelled(context_)) return ECANCELED;
    if (lost_) return EIO;
    lost_ = pdf_ != nullptr ? !pdf_->append(data, size, renderError_) : !spool_.write(data, size);
    written_ = written_ || !lost_;
    return lost_ ? EIO : 0;
  }
  bool lost() const { return lost_; }
  bool written() const { return written_; }
  PdfDocument* pdf() const { return pdf_; }
  const std::string& renderError() const { return renderError_; }

 private:
  SpoolJob& spool_;
  PdfDocument* pdf_;
  const PrintJobContext& context_;
  bool lost_ = false;
  bool written_ = false;
  std::string renderError_;
};

constexpr std::size_t kSendChunk = 1 << 16;

// Hands the rendered PDF to the spool job in chunks; "" when all of it went
// (or the spooler lost some: its own words come with its outcome), else
// what went wrong.
std::string sendPdf(const PdfDocument& pdf, SpoolJob& spool, const PrintJobContext& context) {
  UniqueFd fd(::open(pdf.pdfPath().c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return "cannot read the rendered PDF: " + std::string(std::strerror(errno));
  std::unique_ptr<char[]> buffer(new char[kSendChunk]);
  while (!cancelled(context)) {
    ssize_t n = ::read(fd.get(), buffer.get(), kSendChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot read the rendered PDF: " + std::string(std::strerror(errno));
    if (n == 0 || !spool.write(buffer.get(), static_cast<std::size_t>(n))) break;
  }
  return "";
}

SpoolerOutcome cancelJob(SpoolJob& spool, SpoolerOutcome::Kind kind, std::string words) {
  spool.cancel();
  return {kind, std::move(words)};
}

// Ends the job: the PDF rendered and sent first when there is one; a job
// cancelled, or whose PDF could not be made, is cancelled on the spooler.
SpoolerOutcome endJob(SpoolJob& spool, PdfDocument* pdf, const JobDocument& document, const PrintJobContext& context) {
  using Kind = SpoolerOutcome::Kind;
  const std::string cancelWords = "the job was cancelled";
  if (cancelled(context)) return cancelJob(spool, Kind::cancelled, cancelWords);
  if (pdf != nullptr && document.lost()) return cancelJob(spool, Kind::failed, document.renderError());
  if (pdf != nullptr && document.written()) {
    std::string error;
    if (!pdf->render(context.cancel, error))
      return cancelled(context) ? cancelJob(spool, Kind::cancelled, cancelWords)
                                : cancelJob(spool, Kind::failed, error);
    error = sendPdf(*pdf, spool, context);
    if (cancelled(context)) return cancelJob(spool, Kind::cancelled, cancelWords);
    if (!error.empty()) return cancelJob(spool, Kind::failed, error);
  }
  return spool.finish();
}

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
  // For a queue that takes PDF the pages are written as PDF directly.
  if (job.pdf() != nullptr) host.pageWriter = job.pdf()->pageWriter();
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

namespace {

// Writes the document into the job: the formatter's over the files, or
// the files passed through; what became of the files.
FormatterResult writeDocument(JobDocument& job, const PrintJobRequest& request, JobUi& ui, MessageLog& log) {
  const std::vector<std::string> files = jobFiles(request);
  if (request.layoutOption == kPassThroughOption) {
    log.message("tavox %s %s", request.layoutOption.c_str(), request.fileText.c_str());
    return passThrough(job, files, log) ? FormatterResult::complete : FormatterResult::fileNotFormatted;
  }
  const std::vector<std::string> options = jobOptions(request, &ui);
  std::string echo;
  for (const std::string& option : options) echo += option + ' ';
  if (echo.size() > 255) echo.resize(255);
  log.message("tavox %s %s%s", request.layoutOption.c_str(), echo.c_str(), request.fileText.c_str());
  return formatInto(job, request, options, files, log);
}

PrintJobResult resultOf(const SpoolerOutcome& outcome, FormatterResult formatted) {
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

}  // namespace

PrintJobResult runPrintJob(Spooler& spooler, const PrintJobRequest& request, const PrintJobContext& context) {
  JobUi fallbackUi;
  JobUi& ui = context.ui != nullptr ? *context.ui : fallbackUi;
  const std::string device = limited(context.printer.name, 127);
  const PrintJobResult cancelledJob{JobStatus::cancelled, false, "the job was cancelled"};
  if (cancelled(context)) return cancelledJob;
  const bool passingThrough = request.layoutOption == kPassThroughOption;
  const FormatChoice format = formatFor(spooler, device, request, passingThrough, context.cancel);
  Spooler::Opened opened{nullptr, format.failure};
  if (format.format) {
    // The rendered pages are A4, as the document asks of a PostScript
    // printer; a driverless printer would pick its own default paper.
    const bool rendered = *format.format == DocumentFormat::pdf;
    opened = spooler.open(device, SpoolRequest{request.fileText, *format.format, rendered, context.cancel});
  }
  if (!opened.job) {
    // A cancel while the printer was being opened is no failure to report.
    if (cancelled(context)) return cancelledJob;
    return failToOpen(opened.failure, ui, device, limited(context.printer.uri, 63));
  }
  SpoolJob& spool = *opened.job;
  std::string pdfError;
  std::unique_ptr<PdfDocument> pdf;
  if (*format.format == DocumentFormat::pdf && !(pdf = PdfDocument::create(pdfError))) {
    spool.cancel();
    return {JobStatus::failed, false, pdfError};
  }
  ui.showWaitCursor();
  JobDocument job(spool, pdf.get(), context);
  const FormatterResult formatted = writeDocument(job, request, ui, context.log);
  ui.restoreCursor();
  return resultOf(endJob(spool, pdf.get(), job, context), formatted);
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

}  // namespace tavox
