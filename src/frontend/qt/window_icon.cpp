#include "frontend/qt/window_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tavox::gui {

// The icon file that is installed for the desktop entry, built into the
// program as a resource, drawn at the sizes window managers ask for.
QIcon dialogIcon() {
  QSvgRenderer svg(QStringLiteral(":/tavox/tavox.svg"));
  QIcon icon;
  if (!svg.isValid()) return icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace tavox::gui
