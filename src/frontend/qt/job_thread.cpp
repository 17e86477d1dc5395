#include "frontend/qt/job_thread.h"

#include <QListWidget>
#include <QMetaObject>

#include "frontend/qt/log_view.h"

namespace tavox::gui {

bool PostedLogView::addLine(std::string_view text) {
  QMetaObject::invokeMethod(
      static_cast<QObject*>(list_),
      [view = &view_, line = std::string(text)] {
        // As the log adds a line: the oldest go while the list is full.
        while (!view->addLine(line)) {
          if (view->empty()) return;
          view->deleteOldest();
        }
        view->showNewest();
      },
      Qt::QueuedConnection);
  return true;
}

void PostedLogView::deleteOldest() {
  QMetaObject::invokeMethod(static_cast<QObject*>(list_), [view = &view_] { view->deleteOldest(); }, Qt::QueuedConnection);
}

void BoxQueue::post(MessageBoxRequest request) {
  QMetaObject::invokeMethod(
      this,
      [this, request = std::move(request)]() mutable {
        waiting_.push_back(std::move(request));
        showWaiting();
      },
      Qt::QueuedConnection);
}

void BoxQueue::showWaiting() {
  // A box shows in a loop of its own: boxes posted meanwhile wait their turn.
  if (showing_) return;
  showing_ = true;
  while (!waiting_.empty()) {
    MessageBoxRequest next = std::move(waiting_.front());
    waiting_.pop_front();
    shown_.show(next);
  }
  showing_ = false;
}

}  // namespace tavox::gui
