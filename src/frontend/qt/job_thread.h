// What a job on a worker thread uses to reach the dialog: its log lines and
// its message boxes are posted to the dialog's thread, in order, and the
// worker goes on without waiting (so that the dialog may wait for a job it
// cancels). The boxes are shown one at a time, in the order they came.
#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <string>
#include <string_view>

#include "frontend/message_box.h"
#include "frontend/message_log.h"

class QListWidget;

namespace tavox::gui {

class ListLogView;

// The dialog's log list seen from a job's own MessageLog: every line goes to
// the list on its thread; the list's capacity is kept there.
class PostedLogView : public LogView {
 public:
  // `view` lives on the thread of `list`, which outlives every posted line
  // or drops it.
  PostedLogView(ListLogView& view, QListWidget* list) : view_(view), list_(list) {}
  bool addLine(std::string_view text) override;
  void deleteOldest() override;
  bool empty() const override { return false; }  // the list side decides

 private:
  ListLogView& view_;
  QListWidget* list_;
};

// Message boxes posted from any thread, shown on the dialog's thread one
// after another through the dialog's boxes.
class BoxQueue : public QObject {
  Q_OBJECT

 public:
  // `shown` lives on the thread of `owner` and outlives the queue.
  BoxQueue(MessageBoxes& shown, QObject* owner) : QObject(owner), shown_(shown) {}
  // Any thread.
  void post(MessageBoxRequest request);
  // Boxes posted and not yet shown or being shown.
  bool idle() const { return waiting_.empty() && !showing_; }

 private:
  void showWaiting();
  MessageBoxes& shown_;
  std::deque<MessageBoxRequest> waiting_;
  bool showing_ = false;
};

}  // namespace tavox::gui
