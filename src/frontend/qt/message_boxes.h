// The front end's message boxes as QMessageBox, over the window that owns
// them.
#pragma once

#include <functional>
#include <utility>

#include "frontend/message_box.h"

class QWidget;

namespace tavox::gui {

// A box with an OK button, the request's title and text, an error icon when
// asked for, modal until dismissed. `owner` gives the window the box stands
// over (null: none). While a job shows the wait cursor, the box shows the
// normal one.
class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
  void show(const MessageBoxRequest& request) override;

 private:
  std::function<QWidget*()> owner_;
};

}  // namespace tavox::gui
