// What a job shows while it runs: the wait cursor, its message boxes.
#pragma once

#include <string_view>

#include "frontend/message_box.h"

namespace tavox {

// The dialog's thread-aware version forwards them; the default shows the
// boxes through the process's message-box function.
class JobUi {
 public:
  virtual ~JobUi() = default;
  virtual void showWaitCursor() {}
  virtual void restoreCursor() {}
  // A box without owner, titled with the caption, OK button.
  virtual void showBox(std::string_view text) { showCaptionBox(text); }
};

}  // namespace tavox
