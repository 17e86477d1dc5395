// Message boxes and the caption.
//
// Whoever shows a box is handed the place boxes go: the dialog's shows a
// QMessageBox over its window, tavox-print's writes the text to standard
// error, a test's records them. Nothing of it is process-wide.
#pragma once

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

// Where message boxes go.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows one box (an OK button; a dialog waits until it is dismissed).
  virtual void show(const MessageBoxRequest& box) = 0;
  // A box without owner, titled with the caption, OK button: the kind most
  // boxes are.
  void showCaptionBox(std::string_view text);
};

// Each box's text and a line feed on standard error: a program without
// windows.
class StandardErrorBoxes final : public MessageBoxes {
 public:
  void show(const MessageBoxRequest& box) override;
};

// "%s Ver%s" of a name and a version (at most 255 characters).
std::string captionOf(std::string_view name, std::string_view version);
// The caption of the program's windows and boxes: "Tavox Ver4.06".
std::string caption();

}  // namespace tavox
