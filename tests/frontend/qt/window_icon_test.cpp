// The window icon is the icon file of the desktop entry (data/tavox.svg),
// drawn at the sizes window managers ask for, and the dialog wears it.
#include <QImage>
#include <QTest>

#include "frontend/printer_destination.h"
#include "frontend/qt/window_icon.h"
#include "frontend_support.h"
#include "gui_test_support.h"

namespace tavox::guitest {

class WindowIconTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theSheetOfTheIconFileAtEverySize() {
    QIcon icon = gui::dialogIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
    QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    // Where the file draws: outside the sheet nothing, on it white, its
    // title line red, its folded corner grey.
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
    QCOMPARE(image.pixelColor(15, 28), QColor(Qt::white));
    QColor title = image.pixelColor(14, 12);
    QVERIFY2(title.red() > 150 && title.green() < 80 && title.blue() < 80, qPrintable(title.name()));
    QColor corner = image.pixelColor(23, 6);
    QVERIFY2(corner.red() > 180 && corner.red() < 230 && corner.red() == corner.blue(), qPrintable(corner.name()));
  }

  void theDialogWearsIt() {
    TemporarySettings settings;
    test::RecordingSpooler spooler;
    const PrinterDestination printer{"Laser_1", "Generic PostScript", "ipp://printer.local/ipp/print"};
    test::BoxRecorder boxes;
    std::unique_ptr<gui::MainDialog> dialog = openDialog(servicesFor(spooler), printer, &boxes);
    QImage worn = dialog->windowIcon().pixmap(QSize(48, 48)).toImage();
    QCOMPARE(worn, gui::dialogIcon().pixmap(QSize(48, 48)).toImage());
    dialog.reset();
  }
};

TAVOX_REGISTER_GUI_TEST("icon", WindowIconTest);

}  // namespace tavox::guitest

#include "window_icon_test.moc"
