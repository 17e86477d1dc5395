/*
 * Drives a Windows list box by messages as the log's view, with index 0 as the oldest line;
 * addToList makes room by deleting from that end until a line fits.
 */
#include "frontend/win32/list_box_log.h"

#include "frontend/utf16.h"

namespace tavox::win32 {

bool ListBoxLogView::addLine(std::string_view text) {
  const LRESULT index = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(utf16(text).c_str()));
  return index != LB_ERR && index != LB_ERRSPACE;
}

void ListBoxLogView::deleteOldest() {
  if (!empty()) SendMessageW(list_, LB_DELETESTRING, 0, 0);
}

bool ListBoxLogView::empty() const { return SendMessageW(list_, LB_GETCOUNT, 0, 0) <= 0; }

void ListBoxLogView::showNewest() {
  const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
  if (count > 0) SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
}

void addToList(LogView& view, std::string_view text) {
  while (!view.addLine(text)) {
    // With nothing left to delete, a refused line is dropped; otherwise the loop would never end.
    if (view.empty()) return;
    view.deleteOldest();
  }
  view.showNewest();
}

}  // namespace tavox::win32
