// The dialog's template: every control with its id, kind, caption and place
// in dialog units, in creation and tab order. The one source of the
// dialog's layout: the Qt dialog lays itself out from it, and the Windows
// dialog resource is generated from it.
#pragma once

namespace tavox::gui {

enum class ControlKind {
  defaultButton,  // the push button that Enter presses
  button,
  groupBox,
  edit,
  blackFrame,  // a thin black rule
  listBox,
  label,
  radio,  // an exclusive push-like toggle button
};

struct ControlSpec {
  int id;  // kNoId for frames and labels that nothing refers to
  ControlKind kind;
  const char* caption;  // UTF-8; "&" marks the mnemonic (a frame's gives the focus to what it holds)
  int x, y, width, height;  // dialog units
  const char* name;  // the control's name (the Qt widget's object name)
};

inline constexpr int kNoId = -1;
inline constexpr int kControlCount = 27;
extern const ControlSpec dialogControls[kControlCount];

// The client area in dialog units.
inline constexpr int kDialogWidth = 266;
inline constexpr int kDialogHeight = 359;

// Control ids the dialog's commands use.
inline constexpr int kPrintId = 1000;
inline constexpr int kExitId = 1001;
inline constexpr int kSelectFileId = 1002;
inline constexpr int kSelectPrinterId = 1003;
inline constexpr int kFileNameId = 1004;
inline constexpr int kLogId = 1005;
inline constexpr int kPrinterLabelId = 1006;
inline constexpr int kOptionId = 1007;
inline constexpr int kUsageId = 1008;
inline constexpr int kFileNameGroupId = 1009;
inline constexpr int kFirstRadioId = 1010;
inline constexpr int kLastRadioId = 1019;
inline constexpr int kPreviewId = 1020;

const ControlSpec* findControl(int id);

// The preview renders with Ghostscript, which the Windows build does not
// have: the Windows dialog is the table without it.
bool isOnWindows(const ControlSpec& spec);

// The Windows resources: the dialog template and the window icon.
inline constexpr int kDialogTemplateId = 101;
inline constexpr int kWindowIconId = 103;

}  // namespace tavox::gui
