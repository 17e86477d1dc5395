// A formatter job written as PDF directly, delivered as the renderer
// delivers its PDFs: whole or not at all.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/descriptor_write.h"
#include "formatter/formatter.h"
#include "pdf/pdf.h"
#include "render/private_files.h"

namespace tavox::pdf {

namespace {

// The outcome keeps its default `ok`; writePdf sets it true only after delivery.
RenderOutcome failed(std::string error) {
  RenderOutcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// Where the job's document goes. Its first bytes decide: the PDF the page
// writer makes is written to a file of the job's own (beside the target,
// or in a private directory when the target is standard output, a device or
// a FIFO) and delivered when whole; PostScript passed through from the
// input goes to Ghostscript.
class JobDocument : public DocumentDestination {
 public:
  JobDocument(const std::string& pdfPath, const RenderOptions& options, RenderControl* control)
      : pdfPath_(pdfPath), options_(options), control_(control) {
    // "-" leaves target_ empty, which the rest of the class reads as standard output. A target
    // that does not resolve leaves its reason in error_, and writePdf stops on that before the
    // formatter runs.
    if (pdfPath != "-") target_ = render::resolveOutputTarget(pdfPath, error_);
  }
  ~JobDocument() override {
    // With a pending_ file, fd_ is only borrowed from it; the descriptor closed here is the one
    // open() made in the private directory.
    if (fd_ >= 0 && !pending_) ::close(fd_);
  }

  int write(const char* data, std::size_t size) override {
    // An error sticks: once error_ is set, later writes are refused, so a file with a gap in it is
    // never taken for a whole one.
    if (!error_.empty()) return EPIPE;
    // Cancelling takes effect at the next write. error_ stays empty here, because writePdf looks
    // at the flag itself.
    if (control_ != nullptr && control_->cancel.load()) return ECANCELED;
    if (render_) return render_->write(data, size);
    if (fd_ < 0) {
      // The choice is made once, on the first call's bytes alone, so the PDF writer's first write
      // has to hold at least the five characters "%PDF-".
      if (std::string_view(data, size).rfind("%PDF-", 0) != 0) {
        render_ = std::make_unique<PdfRender>(pdfPath_, options_, control_);
        return render_->write(data, size);
      }
      if (!open()) return EPIPE;
    }
    if (!writeAll(fd_, data, size)) {
      error_ = "cannot write the PDF: " + std::string(std::strerror(errno));
      return EPIPE;
    }
    written_ += size;
    return 0;
  }

  bool wroteAnything() const { return written_ > 0 || render_ != nullptr; }
  bool passedThrough() const { return render_ != nullptr; }
  RenderOutcome finishRender() { return render_->finish(); }
  const std::string& error() const { return error_; }

  // The whole PDF to its target.
  bool deliver(std::string& error) {
    // pending_ is set only if a PDF write has opened it, so call this only when wroteAnything() is
    // true and passedThrough() is false.
    if (target_ && !target_->writeThrough) return pending_->commit(target_->path, error);
    int to = 1;
    if (target_) {
      // Neither O_CREAT nor O_TRUNC: a write-through target is a device or FIFO that already
      // exists. O_NOCTTY keeps a terminal from becoming the controlling one.
      to = ::open(target_->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (to < 0) {
        error = "cannot write " + pdfPath_ + ": " + std::strerror(errno);
        return false;
      }
    }
    bool ok = render::copyFileTo(fd_, to, target_ ? pdfPath_ : "the PDF to standard output", error);
    // The descriptor opened above is closed even after a failed copy, but its error is reported
    // only if the copy succeeded, so the first cause is kept. Standard output is left open.
    if (target_ && ::close(to) != 0 && ok) {
      error = "cannot write " + pdfPath_ + ": " + std::strerror(errno);
      ok = false;
    }
    return ok;
  }

 private:
  bool open() {
    held_.emplace(control_);
    if (target_ && !target_->writeThrough) {
      std::optional<render::PendingFile> file = render::PendingFile::beside(target_->path, error_);
      if (!file) return false;
      pending_.emplace(std::move(*file));
      fd_ = pending_->descriptor();
      return true;
    }
    std::optional<render::PrivateDirectory> made = render::PrivateDirectory::create(error_);
    if (!made) return false;
    scratch_.emplace(std::move(*made));
    const std::string path = scratch_->path() + "/document.pdf";
    // Opened for reading too, since deliver copies the file back out through this same descriptor.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      error_ = "cannot make " + path + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  std::string pdfPath_;
  RenderOptions options_;
  RenderControl* control_;
  std::string error_;
  std::optional<render::OutputTarget> target_;
  // Declared ahead of pending_ and scratch_, and so destroyed after both.
  std::optional<NamedFilesHeld> held_;
  std::optional<render::PendingFile> pending_;
  std::optional<render::PrivateDirectory> scratch_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  std::unique_ptr<PdfRender> render_;
};

}  // namespace

PdfSetup setupFor(PaperSize paper) {
  struct Sheet {
    PaperSize paper;
    double width, height;
  };
  // Ghostscript's sizes of the same names, in whole points.
  constexpr Sheet kSheets[] = {{PaperSize::A4, 595, 842},     {PaperSize::Letter, 612, 792},
                               {PaperSize::A3, 842, 1191},    {PaperSize::B4, 729, 1032},
                               {PaperSize::B5, 516, 729},     {PaperSize::Legal, 612, 1008}};
  PdfSetup setup;
  // A size not in the table keeps the defaults of PdfSetup, 595 by 842; Letter gives 612 by 792.
  for (const Sheet& s : kSheets)
    if (s.paper == paper) {
      setup.width = s.width;
      setup.height = s.height;
    }
  return setup;
}

std::function<std::unique_ptr<PageWriter>(DocumentSink&)> pageWriterFactory(const PdfSetup& setup,
                                                                            PdfResult& result) {
  // The setup is copied into the factory, but the result is held by reference and filled in during
  // the run.
  return [setup, &result](DocumentSink& sink) -> std::unique_ptr<PageWriter> {
    return std::make_unique<PdfPageWriter>(sink, setup, &result);
  };
}

RenderOutcome writePdf(int argc, const char* const* argv, const std::string& pdfPath, const RenderOptions& options,
                       MessageDestination& messages, RenderControl* control) {
  JobDocument document(pdfPath, options, control);
  if (!document.error().empty()) return failed(document.error());
  PdfSetup setup = setupFor(options.paper);
  if (control != nullptr && control->onPage) setup.onSheet = control->onPage;
  PdfResult result;
  // An option not understood is named before the banner, as the tavox command does.
  FormatterHost host{.document = document, .messages = messages, .standardInputFd = 0, .nameBadOption = true};
  host.pageWriter = pageWriterFactory(setup, result);
  const int status = exitStatus(formatterMain(argc, argv, host));
  RenderOutcome outcome;
  // The order picks the message. Passed-through PostScript has an outcome of its own. Cancelling
  // comes before the errors, since a refused write can make the page writer fail as well. The
  // document's error comes before the writer's, as it names the cause where the writer was only
  // handed EPIPE. Delivery is last, so a PDF that failed an earlier test never reaches the target.
  if (document.passedThrough()) {
    outcome = document.finishRender();
  } else if (control != nullptr && control->cancel.load()) {
    outcome = failed("cancelled");
  } else if (!document.error().empty()) {
    outcome = failed(document.error());
  } else if (!result.error.empty()) {
    outcome = failed(result.error);
  } else if (!document.wroteAnything() || !result.ended) {
    // Bytes alone are not enough: a document begun but never ended has `ended` false and stops
    // here too.
    outcome = failed("no PDF written: no file was formatted");
  } else if (std::string error; !document.deliver(error)) {
    outcome = failed(error);
  } else {
    outcome.ok = true;
    outcome.pages = result.sheets;
  }
  // The formatter's status is reported beside the outcome and does not decide it; a whole PDF is
  // delivered whatever the status.
  outcome.formatterStatus = status;
  return outcome;
}

}  // namespace tavox::pdf
