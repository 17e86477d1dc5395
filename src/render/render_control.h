// How a caller steers a long render: cancel and progress.
#pragma once

#include <atomic>
#include <functional>

namespace tavox {

// Cooperative cancel and progress for long renders (the dialog runs them off
// its GUI thread; tavox-pdf sets `cancel` from its signal handler).
struct RenderControl {
  std::atomic<bool> cancel{false};
  std::function<void(int pagesDone)> onPage;
  // Set by the renderer while files of its own exist under a name (from the
  // document's first bytes, while the formatter may still be reading its
  // input, to the end of the render); while it is false a signal handler may
  // end the process at once without leaving anything behind. While it is
  // true the renderer looks at `cancel` at every write and often while it
  // waits for Ghostscript, and removes its files before it returns.
  std::atomic<bool> holdsNamedFiles{false};
};

// Marks the time during which files of a render's own exist under a name
// (holdsNamedFiles, when there is a control).
class NamedFilesHeld {
 public:
  explicit NamedFilesHeld(RenderControl* control) : control_(control) {
    if (control_) control_->holdsNamedFiles.store(true);
  }
  ~NamedFilesHeld() {
    if (control_) control_->holdsNamedFiles.store(false);
  }
  NamedFilesHeld(const NamedFilesHeld&) = delete;
  NamedFilesHeld& operator=(const NamedFilesHeld&) = delete;

 private:
  RenderControl* control_;
};

}  // namespace tavox
