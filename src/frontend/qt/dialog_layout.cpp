/*
 * Chooses the dialog's font and converts dialog units to pixels with base units measured once from
 * a font.
 */
#include "frontend/qt/dialog_layout.h"

#include <QFontMetrics>
#include <QStringList>

namespace tavox::gui {

QFont dialogFont() {
  QFont font;
  font.setFamilies(QStringList{"MS PGothic", "IPAPGothic", "IPAGothic", "VL PGothic", "Noto Sans CJK JP", font.family()});
  font.setPointSize(9);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Half of the width per letter pair, rounded: 364 pixels give 14, then 15 / 2 = 7.
  baseX_ = (letters / 26 + 1) / 2;
  baseY_ = metrics.height();
  if (baseX_ < 1) baseX_ = 1;
  if (baseY_ < 1) baseY_ = 1;
}

int DialogUnits::scale(int units, int base, int divisor) {
  // MulDiv: the product divided with rounding.
  long product = static_cast<long>(units) * base;
  // 5 units at base 7 with divisor 4: (35 + 2) / 4 = 9, for 8.75.
  return static_cast<int>((product + divisor / 2) / divisor);
}

QRect DialogUnits::rect(int x0, int y0, int width, int height) const {
  return QRect(x(x0), y(y0), x(width), y(height));
}

}  // namespace tavox::gui
