/*
 * Builds the caption from the product name and version, and sends boxes on through the virtual
 * show or, without windows, as bare text to standard error, where title and icon are dropped.
 */
#include "frontend/message_box.h"

#include <cstdio>

#include "base/descriptor_write.h"
#include "frontend/texts.h"

namespace tavox {

void MessageBoxes::showCaptionBox(std::string_view text) { show(MessageBoxRequest{std::string(text), caption()}); }

void StandardErrorBoxes::show(const MessageBoxRequest& box) {
  std::string line = box.text;
  line += '\n';
  writeAll(2, line.data(), line.size());
}

std::string captionOf(std::string_view name, std::string_view version) {
  char buffer[256];
  // The views need not end in a null byte, so each is passed with its length.
  std::snprintf(buffer, sizeof buffer, "%.*s Ver%.*s", static_cast<int>(name.size()), name.data(),
                static_cast<int>(version.size()), version.data());
  return buffer;
}

std::string caption() { return captionOf(texts::productName, texts::productVersion); }

}  // namespace tavox
