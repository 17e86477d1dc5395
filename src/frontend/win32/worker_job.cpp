#include "frontend/win32/worker_job.h"

#include <fcntl.h>
#include <io.h>

namespace tavox::win32 {

std::unique_ptr<std::string> takeLine(LPARAM posted) {
  return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(posted));
}

std::unique_ptr<MessageBoxRequest> takeBox(LPARAM posted) {
  return std::unique_ptr<MessageBoxRequest>(reinterpret_cast<MessageBoxRequest*>(posted));
}

namespace {

// Posts a heap object; it is released here when the window is gone.
template <typename T>
void post(HWND window, UINT message, std::unique_ptr<T> object) {
  if (PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(object.get()))) object.release();
}

}  // namespace

// The dialog's log seen from the job's own MessageLog: the list's capacity
// is kept on the dialog's side.
class WorkerJob::PostedLogView : public LogView {
 public:
  explicit PostedLogView(HWND dialog) : dialog_(dialog) {}
  bool addLine(std::string_view text) override {
    post(dialog_, kJobLineMessage, std::make_unique<std::string>(text));
    return true;
  }
  void deleteOldest() override { PostMessageW(dialog_, kJobDeleteMessage, 0, 0); }
  bool empty() const override { return false; }

 private:
  HWND dialog_;
};

// The job's boxes, posted; the dialog shows its busy cursor for as long
// as the job runs.
class WorkerJob::PostedJobUi : public JobUi {
 public:
  explicit PostedJobUi(HWND dialog) : dialog_(dialog) {}
  void show(const MessageBoxRequest& box) override {
    post(dialog_, kJobBoxMessage, std::make_unique<MessageBoxRequest>(box));
  }

 private:
  HWND dialog_;
};

WorkerJob::WorkerJob(HWND dialog, std::unique_ptr<Spooler> spooler, PrintJobRequest request,
                     PrinterDestination printer)
    : dialog_(dialog),
      spooler_(std::move(spooler)),
      request_(std::move(request)),
      printer_(std::move(printer)),
      view_(std::make_unique<PostedLogView>(dialog)),
      ui_(std::make_unique<PostedJobUi>(dialog)),
      log_(std::make_unique<MessageLog>(*ui_)) {
  log_->bind(view_.get());
  // What the formatter reads when the job names no file: an empty input.
  input_.reset(_open("NUL", _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  request_.standardInputFd = input_.get();
  thread_ = std::thread([this] {
    result_ = printCommand(*spooler_, request_, PrintJobContext{printer_, *log_, *ui_, &cancel_});
    PostMessageW(dialog_, kJobEndedMessage, 0, 0);
  });
}

WorkerJob::~WorkerJob() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

const PrintJobResult& WorkerJob::finish() {
  if (thread_.joinable()) thread_.join();
  return result_;
}

}  // namespace tavox::win32
