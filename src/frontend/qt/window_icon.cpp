#include "frontend/qt/window_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavox::gui {

namespace {

// A sheet with a folded corner, lines of text and a red title line.
QPixmap sheet(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);
  QPainterPath page;
  page.moveTo(6, 2);
  page.lineTo(21, 2);
  page.lineTo(27, 8);
  page.lineTo(27, 30);
  page.lineTo(6, 30);
  page.closeSubpath();
  painter.setPen(QPen(QColor(40, 40, 40), 1.2));
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  painter.setBrush(QColor(210, 210, 210));
  painter.drawPolygon(QPolygonF({QPointF(21, 2), QPointF(21, 8), QPointF(27, 8)}));
  painter.setPen(QPen(QColor(190, 30, 30), 2));
  painter.drawLine(QPointF(9, 12), QPointF(20, 12));
  painter.setPen(QPen(QColor(60, 60, 60), 1.4));
  for (int y = 16; y <= 26; y += 3) painter.drawLine(QPointF(9, y), QPointF(y % 2 ? 21 : 24, y));
  return pixmap;
}

}  // namespace

QIcon dialogIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(sheet(size));
  return icon;
}

}  // namespace tavox::gui
