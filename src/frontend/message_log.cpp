/*
 * Turns messages into lines of the bound list, or into caption boxes while none is bound.
 * Formatted text runs from message through messageText, which cuts and counts it; line skips both
 * steps. The two ways meet in add, which makes room in the list if it must.
 */
#include "frontend/message_log.h"

#include <cstdarg>
#include <cstdio>

#include "base/descriptor_write.h"
#include "base/utf8_cut.h"

namespace tavox {

bool StringLogView::addLine(std::string_view text) {
  if (lines.size() >= limit_) return false;
  lines.emplace_back(text);
  return true;
}

bool DescriptorLogView::addLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  writeAll(fd_, line.data(), line.size());
  lines_ = true;
  return true;
}

void StringLogView::deleteOldest() {
  if (!lines.empty()) lines.pop_front();
}

std::string cutLogText(std::string_view text) {
  if (text.size() < MessageLog::kCut) return std::string(text);
  std::string result(text.substr(0, utf8CutPoint(text, MessageLog::kCut)));
  result += "...";
  return result;
}

void MessageLog::message(const char* format, ...) {
  char buffer[kBufferBytes];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) n = 0;
  // vsnprintf returns the length it wanted, not what fitted: 13000 becomes 12799 here, the bytes
  // stored before the null.
  std::size_t size = static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
  messageText(std::string_view(buffer, size));
}

void MessageLog::messageText(std::string_view text) {
  if (text.size() >= kBufferBytes) text = text.substr(0, kBufferBytes - 1);
  std::string shown = cutLogText(text);
  if (view_ == nullptr) {
    unbound_.showCaptionBox(shown);
    return;
  }
  // The 1001st message drops the list's first line, counted or not, and the count returns to 1000.
  if (++loggedLines_ > kMaxLoggedLines) {
    view_->deleteOldest();
    --loggedLines_;
  }
  add(shown);
}

void MessageLog::line(std::string_view text) {
  if (view_ == nullptr) {
    unbound_.showCaptionBox(text);
    return;
  }
  add(text);
}

void MessageLog::add(std::string_view text) {
  // Each refusal costs one old line, so a full list gives way step by step.
  while (!view_->addLine(text)) {
    if (view_->empty()) return;  // an empty list that still refuses: dropped
    view_->deleteOldest();
  }
  view_->showNewest();
}

}  // namespace tavox
