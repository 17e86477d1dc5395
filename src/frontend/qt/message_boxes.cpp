/*
 * Shows a request as a modal box and returns once the user has dismissed it.
 */
#include "frontend/qt/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace tavox::gui {

void QtMessageBoxes::show(const MessageBoxRequest& request) {
  QWidget* parent = owner_ ? owner_() : nullptr;
  QMessageBox box(request.icon == BoxIcon::error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(request.title), QString::fromStdString(request.text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  const bool waiting = QApplication::overrideCursor() != nullptr;
  // Override cursors form a stack: the arrow goes on top of the job's cursor, and one restore
  // uncovers it again.
  if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (waiting) QApplication::restoreOverrideCursor();
}

}  // namespace tavox::gui
