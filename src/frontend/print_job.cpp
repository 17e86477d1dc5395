#include "frontend/print_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "base/system.h"
#include "base/unique_fd.h"

#include "formatter/formatter.h"
#include "frontend/file_loader.h"
#include "frontend/message_log.h"
#include "frontend/pdf_document.h"
#include "frontend/texts.h"

namespace tavox {

namespace {

std::string limited(const std::string& text, std::size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The failure path of a printer or document that cannot be opened: its
// texts in the job's voice, each in a message box; nothing in the log. A
// printer that refuses the document says why in one box.
PrintJobResult failToOpen(const SpoolFailure& failure, JobUi& ui, const PrintJobContext& context,
                          const std::string& device, const std::string& port) {
  if (failure.stage == SpoolFailure::Stage::refused) {
    ui.showCaptionBox(failure.words);
    return {JobStatus::notOpened, false, failure.words};
  }
  std::string message;
  for (const std::string& text : openFailureTexts(failure, context.voice, device, port)) {
    ui.showCaptionBox(text);
    message += (message.empty() ? "" : "\n") + text;
  }
  return {JobStatus::notOpened, false, message};
}

bool cancelled(const PrintJobContext& context) {
  return context.cancel != nullptr && context.cancel->load(std::memory_order_relaxed);
}

// How the document goes to this printer: PostScript unfiltered to a raw
// queue (or when asked), else PDF rendered here, on the paper named or the
// queue's default; files passed through are someone else's PostScript,
// which the spooler's own filters convert. The queue is asked only when
// the choice or the paper depends on it.
struct FormatChoice {
  std::optional<DocumentFormat> format;  // none: the queue could not be asked, see failure
  SpoolFailure failure;
  PaperSize paper = PaperSize::A4;  // of a PDF rendered
};
FormatChoice formatFor(Spooler& spooler, const std::string& device, const PrintJobRequest& request, bool passThrough,
                       const std::atomic<bool>* cancel) {
  bool unfiltered = request.send == SendChoice::postscript;
  FormatChoice choice;
  if (request.send == SendChoice::automatic || (request.send == SendChoice::pdf && !request.options.paper)) {
    Spooler::KindAnswer answer = spooler.queueKind(device, cancel);
    if (!answer.kind) return {std::nullopt, answer.failure};
    if (request.send == SendChoice::automatic) unfiltered = *answer.kind == QueueKind::raw;
    // A queue default that tavox does not make gets A4 pages, which the
    // spooler fits onto it.
    choice.paper = paperSizeFromMedia(answer.defaultMedia).value_or(PaperSize::A4);
  }
  if (request.options.paper) choice.paper = *request.options.paper;
  choice.format = unfiltered ? DocumentFormat::raw : passThrough ? DocumentFormat::postscript : DocumentFormat::pdf;
  return choice;
}

// Where the job's document goes: straight to the spool job, or into the
// render of its PDF. It stops taking bytes once the job is cancelled or
// bytes were lost, which ends the formatter's run at once.
class JobDocument : public DocumentDestination {
 public:
  // The document's pages as its %%Page comments mark them, each at the
  // start of a line; a mark may be split between two writes.
  class PageCount {
   public:
    void scan(const char* data, std::size_t size) {
      static constexpr std::string_view kMark = "\n%%Page: ";
      for (std::size_t i = 0; i < size; ++i) {
        matched_ = data[i] == kMark[matched_] ? matched_ + 1 : data[i] == '\n' ? 1 : 0;
        if (matched_ == kMark.size()) {
          ++pages_;
          matched_ = 0;
        }
      }
    }
    int pages() const { return pages_; }

   private:
    std::size_t matched_ = 1;  // the document's start counts as a line's
    int pages_ = 0;
  };

  JobDocument(SpoolJob& spool, PdfDocument* pdf, const PrintJobContext& context)
      : spool_(spool), pdf_(pdf), context_(context) {}
  int write(const char* data, std::size_t size) override {
    if (cancelled(context_)) return ECANCELED;
    if (lost_) return EIO;
    pages_.scan(data, size);
    lost_ = pdf_ != nullptr ? !pdf_->append(data, size, renderError_) : !spool_.write(data, size);
    written_ = written_ || !lost_;
    return lost_ ? EIO : 0;
  }
  bool lost() const { return lost_; }
  int pages() const { return pages_.pages(); }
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
  PageCount pages_;
};

constexpr std::size_t kSendChunk = 1 << 16;

// Hands the rendered PDF to the spool job in chunks; "" when all of it went
// (or the spooler lost some: its own words come with its outcome), else
// what went wrong.
std::string sendPdf(const PdfDocument& pdf, SpoolJob& spool, const PrintJobContext& context) {
  UniqueFd fd(system::openForReading(pdf.pdfPath().c_str()));
  if (!fd) return "cannot read the rendered PDF: " + system::errorText(errno);
  std::unique_ptr<char[]> buffer(new char[kSendChunk]);
  while (!cancelled(context)) {
    const std::ptrdiff_t n = system::readSome(fd.get(), buffer.get(), kSendChunk);
    if (n < 0) return "cannot read the rendered PDF: " + system::errorText(errno);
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

std::vector<std::string> jobOptions(const PrintJobRequest& request, MessageBoxes& boxes) {
  return checkOptions(limited(request.optionText, 127), boxes);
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
  const std::vector<std::string> options = jobOptions(request, ui);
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
  result.jobId = outcome.jobId;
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
  JobUi& ui = context.ui;
  const std::string device = limited(context.printer.name, 127);
  const PrintJobResult cancelledJob{JobStatus::cancelled, false, "the job was cancelled"};
  if (cancelled(context)) return cancelledJob;
  const bool passingThrough = request.layoutOption == kPassThroughOption;
  const FormatChoice format = formatFor(spooler, device, request, passingThrough, context.cancel);
  Spooler::Opened opened{nullptr, format.failure};
  if (format.format)
    opened = spooler.open(device,
                          SpoolRequest{request.fileText, *format.format, jobAttributes(request.options), context.cancel});
  if (!opened.job) {
    // A cancel while the printer was being opened is no failure to report.
    if (cancelled(context)) return cancelledJob;
    return failToOpen(opened.failure, ui, context, device, limited(context.printer.uri, 63));
  }
  SpoolJob& spool = *opened.job;
  std::string pdfError;
  std::unique_ptr<PdfDocument> pdf;
  if (*format.format == DocumentFormat::pdf && !(pdf = PdfDocument::create(format.paper, pdfError))) {
    spool.cancel();
    return {JobStatus::failed, false, pdfError};
  }
  ui.showWaitCursor();
  JobDocument job(spool, pdf.get(), context);
  const FormatterResult formatted = writeDocument(job, request, ui, context.log);
  ui.restoreCursor();
  PrintJobResult result = resultOf(endJob(spool, pdf.get(), job, context), formatted);
  // A PDF written here counts its own pages; PostScript marks them.
  result.pages = pdf != nullptr && pdf->pages() > 0 ? pdf->pages() : job.pages();
  return result;
}

std::string jobEndLine(std::string_view fileText, const std::string& queue, const PrintJobResult& result) {
  const std::string where = queue.empty() ? "the default printer" : queue;
  std::string what;
  if (result.pages > 0) what += ": " + std::to_string(result.pages) + (result.pages == 1 ? " page" : " pages");
  if (result.jobId > 0) what += (what.empty() ? ", job " : ", job ") + std::to_string(result.jobId);
  std::string why = result.message;
  std::replace(why.begin(), why.end(), '\n', ' ');
  std::string line = cutLogText(fileText) + ": ";
  switch (result.status) {
    case JobStatus::printed: return line + "printed on " + where + what;
    case JobStatus::queued: return line + "sent to " + where + what + ", not printed yet: " + why;
    case JobStatus::failed:
    case JobStatus::cancelled:
    case JobStatus::notOpened:
    case JobStatus::nothingPrinted: return line + "not printed: " + why;
  }
  return line + "not printed";
}

PrintJobResult printCommand(Spooler& spooler, const PrintJobRequest& request, const PrintJobContext& context) {
  if (request.fileText.empty() && request.files.empty()) {
    context.ui.show(MessageBoxRequest{texts::selectFileName, caption(), BoxIcon::error, true});
    return {JobStatus::notOpened, false, texts::selectFileName};
  }
  PrintJobResult result = runPrintJob(spooler, request, context);
  if (result.status == JobStatus::failed) context.ui.showCaptionBox(result.message);
  return result;
}

}  // namespace tavox
