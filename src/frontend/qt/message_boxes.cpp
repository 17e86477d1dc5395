#include "frontend/qt/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace tavox::gui {

MessageBoxFunction qtMessageBoxFunction(std::function<QWidget*()> owner) {
  return [owner = std::move(owner)](const MessageBoxRequest& request) {
    QWidget* parent = owner ? owner() : nullptr;
    QMessageBox box(request.icon == BoxIcon::error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(request.title), QString::fromStdString(request.text), QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (waiting) QApplication::restoreOverrideCursor();
  };
}

}  // namespace tavox::gui
