// The message log's list on Windows: a list box, whose lines are kept in
// order, the oldest deleted on demand and the newest selected so that it
// scrolls into view. The list box expands the usage banner's tabs itself
// (LBS_USETABSTOPS in the template).
#pragma once

#include <windows.h>

#include "frontend/message_log.h"

namespace tavox::win32 {

class ListBoxLogView : public LogView {
 public:
  explicit ListBoxLogView(HWND list) : list_(list) {}
  // False when the list refuses the line (LB_ERR, LB_ERRSPACE).
  bool addLine(std::string_view text) override;
  void deleteOldest() override;
  bool empty() const override;
  void showNewest() override;

 private:
  HWND list_;
};

// Adds a line from elsewhere (a job's log) as the log adds its own: the
// oldest lines deleted while the list refuses it.
void addToList(LogView& view, std::string_view text);

}  // namespace tavox::win32
