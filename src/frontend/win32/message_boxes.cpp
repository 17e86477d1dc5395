#include "frontend/win32/message_boxes.h"

#include "frontend/utf16.h"

namespace tavox::win32 {

void Win32MessageBoxes::show(const MessageBoxRequest& box) {
  waiting_.push_back(box);
  // A box shown from inside another's message loop (a job's, posted) waits
  // for the one that is up.
  if (showing_) return;
  showing_ = true;
  while (!waiting_.empty()) {
    const MessageBoxRequest next = std::move(waiting_.front());
    waiting_.pop_front();
    // Owned by the dialog, so that the dialog waits while a box is up.
    MessageBoxW(owner_, utf16(next.text).c_str(), utf16(next.title).c_str(),
                MB_OK | (next.icon == BoxIcon::error ? MB_ICONERROR : 0));
  }
  showing_ = false;
}

}  // namespace tavox::win32
