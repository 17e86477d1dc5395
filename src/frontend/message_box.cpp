#include "frontend/message_box.h"

#include <cstdio>
#include <utility>

#include "base/descriptor_write.h"
#include "frontend/texts.h"

namespace tavox {

namespace {

void writeToStandardError(const MessageBoxRequest& box) {
  std::string line = box.text;
  line += '\n';
  writeAll(2, line.data(), line.size());
}

MessageBoxFunction& boxFunction() {
  static MessageBoxFunction function = writeToStandardError;
  return function;
}

}  // namespace

MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function) {
  if (!function) function = writeToStandardError;
  return std::exchange(boxFunction(), std::move(function));
}

void showMessageBox(std::string_view text, std::string_view title, BoxIcon icon, bool ownedByDialog) {
  MessageBoxRequest box{std::string(text), std::string(title), icon, ownedByDialog};
  // A copy, so that a function that replaces itself while it runs stays alive.
  MessageBoxFunction function = boxFunction();
  function(box);
}

std::string captionOf(std::string_view name, std::string_view version) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%.*s Ver%.*s", static_cast<int>(name.size()), name.data(),
                static_cast<int>(version.size()), version.data());
  return buffer;
}

std::string caption() { return captionOf(texts::productName, texts::productVersion); }

}  // namespace tavox
