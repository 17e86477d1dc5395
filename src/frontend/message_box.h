// Message boxes and the caption (Parts 5.6 and 5.7).
//
// Every message box of the front end goes through one replaceable function:
// the dialog installs one that shows a QMessageBox, tavox-print one that
// writes the text to standard error, and tests one that records the boxes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavox {

enum class BoxIcon { none, error };

struct MessageBoxRequest {
  std::string text;
  std::string title;
  BoxIcon icon = BoxIcon::none;
  bool ownedByDialog = false;  // only the empty-file-name box
};

using MessageBoxFunction = std::function<void(const MessageBoxRequest&)>;

// Installs the function that shows message boxes; returns the one it replaces.
// An empty function restores the default, which writes the text and a line
// feed to standard error.
MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function);

// Shows one message box (an OK button; the dialog waits until it is dismissed).
void showMessageBox(std::string_view text, std::string_view title, BoxIcon icon = BoxIcon::none,
                    bool ownedByDialog = false);

// "%s Ver%s" of a name and a version (at most 255 characters).
std::string captionOf(std::string_view name, std::string_view version);
// The caption of the program's windows and boxes: "Tavox Ver4.06".
std::string caption();

// A box without owner, titled with the caption, OK button: the kind most
// Parts use.
inline void showCaptionBox(std::string_view text) { showMessageBox(text, caption()); }

}  // namespace tavox
