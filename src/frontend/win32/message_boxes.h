// Message boxes as Windows shows them (MessageBoxW), over the dialog: its
// texts are UTF-8 here. Boxes asked for while one is up wait for it, and
// are then shown one after another in the order they came.
#pragma once

#include <windows.h>

#include <deque>

#include "frontend/message_box.h"

namespace tavox::win32 {

class Win32MessageBoxes final : public MessageBoxes {
 public:
  // The window the boxes belong to (none before the dialog is made).
  void setOwner(HWND owner) { owner_ = owner; }
  // On the dialog's thread.
  void show(const MessageBoxRequest& box) override;
  bool showing() const { return showing_; }

 private:
  HWND owner_ = nullptr;
  std::deque<MessageBoxRequest> waiting_;
  bool showing_ = false;
};

}  // namespace tavox::win32
