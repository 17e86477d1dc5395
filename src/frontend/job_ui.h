// What a job shows while it runs: the wait cursor, its message boxes.
#pragma once

#include "frontend/message_box.h"

namespace tavox {

// The dialog's thread-aware version posts the boxes to the dialog's thread;
// a program without windows shows none of the cursor (WindowlessJobUi).
class JobUi : public MessageBoxes {
 public:
  virtual void showWaitCursor() {}
  virtual void restoreCursor() {}
};

// The boxes of a job without windows: each on standard error.
class WindowlessJobUi final : public JobUi {
 public:
  void show(const MessageBoxRequest& box) override { boxes_.show(box); }

 private:
  StandardErrorBoxes boxes_;
};

}  // namespace tavox
