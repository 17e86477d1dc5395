// The dialog's layout: every control with its id, kind, caption and place,
// in dialog units, in creation and tab order; and the conversion of dialog
// units into pixels for the dialog's font.
#pragma once

#include <QFont>
#include <QRect>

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
  const char* name;  // the widget's object name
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

// The dialog's font: 9-point proportional Gothic (IPAPGothic stands in for
// the Windows face), falling back to what the system has.
QFont dialogFont();

// Dialog units: a horizontal unit is a quarter of the font's average
// character width, a vertical one an eighth of its height, both as whole
// base units the way Windows computes them for a dialog.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}
  int x(int units) const { return scale(units, baseX_, 4); }
  int y(int units) const { return scale(units, baseY_, 8); }
  QRect rect(int x0, int y0, int width, int height) const;
  QRect rect(const ControlSpec& spec) const { return rect(spec.x, spec.y, spec.width, spec.height); }
  int baseX() const { return baseX_; }
  int baseY() const { return baseY_; }

 private:
  static int scale(int units, int base, int divisor);
  int baseX_;
  int baseY_;
};

}  // namespace tavox::gui
