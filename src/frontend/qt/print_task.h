// One print job of the dialog, run on a worker thread of its own: the
// dialog stays live, a small window shows that the job is working (what it
// prints, where, how much has gone) and cancels it. The job owns its copy
// of the printer, its log and its spooler; its lines and boxes reach the
// dialog through the posting helpers of job_thread.h.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "base/unique_fd.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/printer_destination.h"
#include "frontend/qt/job_thread.h"

class QLabel;
class QPushButton;
class QThread;
class QTimer;

namespace tavox::gui {

class ListLogView;

struct PrintTaskSetup {
  PrintJobRequest request;
  PrinterDestination printer;
  std::unique_ptr<Spooler> spooler;
  // Asked on the worker before the job; false: the server cannot be reached.
  std::function<bool()> serverReachable;
  std::string serverName;
};

class PrintTask : public QObject {
  Q_OBJECT

 public:
  // Starts at once. `view` and `list` are the dialog's log; `boxes` shows
  // the job's message boxes.
  PrintTask(PrintTaskSetup setup, ListLogView& view, QListWidget* list, BoxQueue& boxes, QWidget* owner);
  ~PrintTask() override;  // cancels, and waits for the worker

  void cancel() { cancel_ = true; }
  bool running() const;
  std::size_t bytesSent() const { return bytes_.load(); }
  // Once finished.
  const PrintJobResult& result() const { return result_; }
  const std::string& fileText() const { return setup_.request.fileText; }
  const std::string& queue() const { return setup_.printer.name; }
  QWidget* progressWindow() const { return window_; }

 Q_SIGNALS:
  void finished(PrintTask* task);

 private:
  class PostedJobUi;
  class CountingSpooler;
  void showProgress();

  PrintTaskSetup setup_;
  PostedLogView logView_;
  std::unique_ptr<PostedJobUi> ui_;
  MessageLog log_;  // bound to the dialog's list; `ui_` stands behind it
  std::unique_ptr<CountingSpooler> counting_;
  std::atomic<bool> cancel_{false};
  std::atomic<std::size_t> bytes_{0};
  PrintJobResult result_;
  UniqueFd input_;
  QThread* thread_ = nullptr;
  QPointer<QWidget> window_;  // the dialog's child: it may go with the dialog first
  QLabel* sent_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace tavox::gui
