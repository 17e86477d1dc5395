// One print job of the dialog on a worker thread of its own, so that the
// dialog stays live and can cancel it. The job's log lines and message
// boxes are posted to the dialog's window, in order, and the worker goes
// on without waiting; its end is posted last.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/unique_fd.h"
#include "frontend/message_box.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/printer_destination.h"
#include "frontend/spooler.h"

namespace tavox::win32 {

// What the worker posts to the dialog (WM_APP and up). Each message's
// lParam, where there is one, is owned by the receiver: take it with the
// functions below.
inline constexpr UINT kJobLineMessage = WM_APP + 1;     // a std::string: a line for the log
inline constexpr UINT kJobDeleteMessage = WM_APP + 2;   // the log's oldest line to go
inline constexpr UINT kJobBoxMessage = WM_APP + 3;      // a MessageBoxRequest
inline constexpr UINT kJobEndedMessage = WM_APP + 4;    // the job is over: join it

std::unique_ptr<std::string> takeLine(LPARAM posted);
std::unique_ptr<MessageBoxRequest> takeBox(LPARAM posted);

class WorkerJob {
 public:
  // Starts at once.
  WorkerJob(HWND dialog, std::unique_ptr<Spooler> spooler, PrintJobRequest request, PrinterDestination printer);
  // Cancels, and waits for the worker.
  ~WorkerJob();
  WorkerJob(const WorkerJob&) = delete;
  WorkerJob& operator=(const WorkerJob&) = delete;

  void cancel() { cancel_ = true; }
  // Once kJobEndedMessage came: the worker joined, what the job came to.
  const PrintJobResult& finish();
  const PrintJobRequest& request() const { return request_; }
  const PrinterDestination& printer() const { return printer_; }

 private:
  class PostedLogView;
  class PostedJobUi;
  HWND dialog_;
  std::unique_ptr<Spooler> spooler_;
  PrintJobRequest request_;
  PrinterDestination printer_;
  std::unique_ptr<PostedLogView> view_;
  std::unique_ptr<PostedJobUi> ui_;
  std::unique_ptr<MessageLog> log_;
  UniqueFd input_;
  std::atomic<bool> cancel_{false};
  PrintJobResult result_;
  std::thread thread_;
};

}  // namespace tavox::win32
