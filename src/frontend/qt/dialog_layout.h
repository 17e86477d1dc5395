// The dialog's layout in Qt: the template's table (frontend/dialog_template.h)
// and the conversion of its dialog units into pixels for the dialog's font.
#pragma once

#include <QFont>
#include <QRect>

#include "frontend/dialog_template.h"

namespace tavox::gui {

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
