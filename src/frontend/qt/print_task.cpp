/*
 * Runs a print job on a worker thread while the GUI thread shows its progress. The two share an
 * atomic cancel flag and an atomic byte count; boxes and log lines are posted to the dialog. The
 * worker writes the result, which may be read once finished() is emitted. The destructor waits for
 * the worker, because the worker uses the task's members.
 */
#include "frontend/qt/print_task.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/message_box.h"
#include "frontend/failure_words.h"
#include "frontend/qt/translation.h"

namespace tavox::gui {

// The job's boxes, posted to the dialog; the wait cursor is the progress
// window's business.
class PrintTask::PostedJobUi : public JobUi {
 public:
  explicit PostedJobUi(BoxQueue& boxes) : boxes_(boxes) {}
  void show(const MessageBoxRequest& box) override { boxes_.post(box); }
  void showErrorBox(std::string_view text) { show(MessageBoxRequest{std::string(text), caption(), BoxIcon::error}); }

 private:
  BoxQueue& boxes_;
};

// The job's spooler, counting the bytes that reach its jobs.
class PrintTask::CountingSpooler : public Spooler {
 public:
  CountingSpooler(Spooler& target, std::atomic<std::size_t>& bytes) : target_(target), bytes_(bytes) {}
  KindAnswer queueKind(const std::string& device, const std::atomic<bool>* cancel) override {
    return target_.queueKind(device, cancel);
  }
  Opened open(const std::string& device, const SpoolRequest& request) override {
    Opened opened = target_.open(device, request);
    // A failed open has no job and goes back unchanged, so the caller still sees the failure; a
    // real job is handed to the wrapper, which owns it.
    if (opened.job) opened.job = std::make_unique<Job>(std::move(opened.job), bytes_);
    return opened;
  }

 private:
  class Job : public SpoolJob {
   public:
    Job(std::unique_ptr<SpoolJob> target, std::atomic<std::size_t>& bytes)
        : target_(std::move(target)), bytes_(bytes) {}
    bool write(const char* data, std::size_t size) override {
      const bool written = target_->write(data, size);
      bytes_ += size;
      return written;
    }
    SpoolerOutcome finish() override { return target_->finish(); }
    void cancel() override { target_->cancel(); }

   private:
    std::unique_ptr<SpoolJob> target_;
    std::atomic<std::size_t>& bytes_;
  };
  Spooler& target_;
  std::atomic<std::size_t>& bytes_;
};

// setup.spooler must not be null: it is dereferenced here, and the counting spooler keeps a
// reference to it.
PrintTask::PrintTask(PrintTaskSetup setup, ListLogView& view, QListWidget* list, BoxQueue& boxes, QWidget* owner)
    : QObject(owner),
      setup_(std::move(setup)),
      logView_(view, list),
      ui_(std::make_unique<PostedJobUi>(boxes)),
      log_(*ui_),
      counting_(std::make_unique<CountingSpooler>(*setup_.spooler, bytes_)) {
  log_.bind(&logView_);
  // What the formatter reads when the job names no file: an empty input,
  // never the terminal the program was started from.
  input_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  // The request holds only the number; input_ owns the descriptor and keeps it open while the
  // worker runs.
  setup_.request.standardInputFd = input_.get();

  auto* window = new QDialog(owner);
  window->setObjectName(QStringLiteral("printing"));
  window->setWindowTitle(QString::fromStdString(caption()) + QStringLiteral(" - ") + uiText("Printing"));
  window->setModal(false);
  auto* layout = new QVBoxLayout(window);
  auto* what = new QLabel(window);
  what->setTextFormat(Qt::PlainText);
  what->setWordWrap(true);
  // Both values go into one arg() call, so a file name that contains %2 is not itself filled in.
  what->setText(uiText("Printing %1 on %2")
                    .arg(QString::fromStdString(setup_.request.fileText),
                         setup_.printer.name.empty() ? uiText("the default printer") : QString::fromStdString(setup_.printer.name)));
  auto* busy = new QProgressBar(window);
  busy->setRange(0, 0);
  sent_ = new QLabel(window);
  sent_->setObjectName(QStringLiteral("sent"));
  cancelButton_ = new QPushButton(uiText("&Cancel"), window);
  cancelButton_->setObjectName(QStringLiteral("cancel"));
  layout->addWidget(what);
  layout->addWidget(busy);
  layout->addWidget(sent_);
  layout->addWidget(cancelButton_, 0, Qt::AlignRight);
  // The click sets the flag and does not wait for the worker. Once the button is disabled, a click
  // passed on from rejected does nothing.
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    cancel();
    cancelButton_->setEnabled(false);
    sent_->setText(uiText("Cancelling..."));
  });
  // Escape and the close box cancel as the button does.
  connect(window, &QDialog::rejected, cancelButton_, &QPushButton::click);
  window_ = window;
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &PrintTask::showProgress);
  timer_->start(100);
  showProgress();
  window->show();

  thread_ = QThread::create([this] {
    // An empty function skips the question. When the server is out of reach printCommand never
    // runs, so the result is filled in here.
    if (setup_.serverReachable && !setup_.serverReachable()) {
      ui_->showErrorBox(unreachableServerAdvice(setup_.serverName));
      result_ = PrintJobResult{JobStatus::notOpened, false, unreachableServerAdvice(setup_.serverName)};
      return;
    }
    result_ = printCommand(*counting_, setup_.request, PrintJobContext{setup_.printer, log_, *ui_, &cancel_, FailureVoice::sentences});
  });
  thread_->setParent(this);
  // With the task as context this runs in the GUI thread, where timer and window may be touched.
  connect(thread_, &QThread::finished, this, [this] {
    timer_->stop();
    if (window_) window_->hide();
    Q_EMIT finished(this);
  });
  thread_->start();
}

// The flag is set before the wait so that the job can end early. The window may have gone with its
// parent; the pointer is then null and the delete does nothing.
PrintTask::~PrintTask() {
  cancel_ = true;
  thread_->wait();
  delete window_.data();
}

bool PrintTask::running() const { return thread_->isRunning(); }

void PrintTask::showProgress() {
  // Keeps the timer from overwriting the cancelling text.
  if (cancel_) return;
  const std::size_t bytes = bytes_.load();
  // 10239 is shown in bytes, 10240 as 10 KB; the division rounds down, so 11263 is still 10 KB.
  sent_->setText(bytes < 10240 ? uiText("%1 bytes sent").arg(bytes)
                               : uiText("%1 KB sent").arg(bytes / 1024));
}

}  // namespace tavox::gui
