// The desktop's conventions in the dialog: files dropped from a file
// manager, the printer chosen last remembered, the checked format plainly
// marked, and every control reached from the keyboard.
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "frontend/printer_destination.h"
#include "frontend/qt/printer_chooser.h"
#include "frontend_support.h"
#include "gui_test_support.h"
#include "support/test_support.h"

namespace tavox::guitest {

using gui::MainDialog;

namespace {

QLineEdit* field(const MainDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.control(id)); }

std::vector<CupsDestination> twoPrinters() {
  return {{"Laser_1", "Generic PostScript", "ipp://laser/ipp/print", true},
          {"Office", "Office Model 2", "socket://office:9100", false}};
}

// A file manager's drag of these URLs, entering and dropped on `target` at
// its centre; true when the drop was taken.
bool dropUrls(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  data.setText(urls.isEmpty() ? QString() : urls.first().toString());  // file managers offer text too
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// How many pixels of the image have this colour.
int pixelsOf(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).rgb() == colour.rgb()) ++count;
  return count;
}

}  // namespace

class DialogDesktopTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporarySettings> settings_;
  std::unique_ptr<test::TempDir> files_;
  test::RecordingSpooler spooler_;
  std::unique_ptr<test::BoxRecorder> boxes_;
  PrinterDestination printer_;  // the printer each dialog opens with
  std::unique_ptr<MainDialog> dialog_;
  QString previousDirectory_;

  void start(std::vector<CupsDestination> printers = twoPrinters()) {
    dialog_ = openDialog(servicesFor(spooler_, std::move(printers), "localhost:631"), printer_, boxes_.get());
  }
  QUrl url(const std::string& name) const { return QUrl::fromLocalFile(text(files_->path() + "/" + name)); }

 private Q_SLOTS:
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    files_ = std::make_unique<test::TempDir>();
    QVERIFY(QDir(text(files_->path())).mkpath("docs/sub"));
    files_->write("docs/a.txt", "first file\n", test::kPinnedTime);
    files_->write("docs/b c.txt", "second file\n", test::kPinnedTime);
    files_->write("docs/sub/d.txt", "third file\n", test::kPinnedTime);
    spooler_ = test::RecordingSpooler();
    boxes_ = std::make_unique<test::BoxRecorder>();
    printer_ = PrinterDestination{"Laser_1", "Generic PostScript", "ipp://laser/ipp/print"};
    previousDirectory_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(text(files_->path())));
    start();
  }
  void cleanup() {
    dialog_.reset();
    boxes_.reset();
    QDir::setCurrent(previousDirectory_);
    printer_ = {};
    files_.reset();
    settings_.reset();
  }

  // Dropped files become the job directory and the names, wherever on the
  // window they land; what is no local file is refused; Print then formats
  // exactly the dropped files.
  void droppedFilesFillTheFileNames_data() {
    QTest::addColumn<QString>("target");  // object name of the control dropped on
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("directory");  // below the test's files; "" for a refused drop
    QTest::addColumn<QString>("names");
    QTest::newRow("one file on the name field") << "fileName" << QStringList{"docs/a.txt"} << "docs" << "a.txt";
    QTest::newRow("two files on the log") << "log" << QStringList{"docs/a.txt", "docs/b c.txt"} << "docs"
                                          << "a.txt b?c.txt";
    QTest::newRow("files of two directories on a format")
        << "format1010" << QStringList{"docs/a.txt", "docs/sub/d.txt"} << "docs" << "a.txt sub/d.txt";
    QTest::newRow("a directory beside a file is left out")
        << "option" << QStringList{"docs/sub", "docs/sub/d.txt"} << "docs/sub" << "d.txt";
    QTest::newRow("only a directory is refused") << "fileName" << QStringList{"docs"} << "" << "";
    QTest::newRow("a remote file is refused") << "fileName" << QStringList{"https://example.org/a.txt"} << ""
                                              << "";
  }
  void droppedFilesFillTheFileNames() {
    QFETCH(QString, target);
    QFETCH(QStringList, dropped);
    QFETCH(QString, directory);
    QFETCH(QString, names);
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "old.txt");
    QList<QUrl> urls;
    for (const QString& name : dropped)
      urls << (name.contains(':') ? QUrl(name) : url(name.toStdString()));
    auto* widget = dialog_->findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);
    const bool taken = dropUrls(widget, urls);
    if (directory.isEmpty()) {
      QVERIFY(!taken);
      QCOMPARE(field(*dialog_, gui::kFileNameId)->text(), QStringLiteral("old.txt"));
      QCOMPARE(text(dialog_->jobDirectory()), text(files_->path()));
      return;
    }
    QVERIFY(taken);
    const QString full = text(files_->path()) + "/" + directory;
    QCOMPARE(field(*dialog_, gui::kFileNameId)->text(), names);
    QCOMPARE(text(dialog_->jobDirectory()), full);
    QCOMPARE(dialog_->control(gui::kFileNameGroupId)->toolTip(), full);
    QCOMPARE(QApplication::focusWidget(), dialog_->control(gui::kFileNameId));

    // Enter prints the dropped files.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(waitForJobs(*dialog_));
    QVERIFY(boxes_->boxes.empty());
    std::vector<std::string> argv{"tavox", "-c120"};
    for (const QString& name : dropped)
      if (QFileInfo(text(files_->path()) + "/" + name).isFile()) argv.push_back(files_->path() + "/" + name.toStdString());
    test::FormatterOutput expected = test::runFormatter(argv);
    QVERIFY(!expected.document.empty());
    QVERIFY(spooler_.bytes == expected.document);
  }

  // The printer confirmed in the chooser is stored at once and current
  // again at the next start while the server has it; when it is gone the
  // default stays and the log says why.
  void printerChosenLastIsCurrentAgain_data() {
    QTest::addColumn<bool>("stillThere");
    QTest::newRow("still on the server") << true;
    QTest::newRow("gone from the server") << false;
  }
  void printerChosenLastIsCurrentAgain() {
    QFETCH(bool, stillThere);
    WhenModal<gui::PrinterChooser> chooser([](gui::PrinterChooser* window) {
      auto* list = window->findChild<QTreeWidget*>("printers");
      QTest::keyClick(list, Qt::Key_Down);
      QTest::keyClick(list, Qt::Key_Return);
    });
    QTest::keyClick(dialog_.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(chooser.seen());
    QVERIFY2(settings_->fileText().contains("Printer=Office"), qPrintable(settings_->fileText()));
    QTest::mouseClick(dialog_->control(1011), Qt::LeftButton);
    QTest::mouseClick(dialog_->control(gui::kExitId), Qt::LeftButton);
    QVERIFY(!dialog_->isVisible());

    // The next start begins from the server's default, as the program does.
    printer_ = PrinterDestination{"Laser_1", "Generic PostScript", "ipp://laser/ipp/print"};
    std::vector<CupsDestination> printers = twoPrinters();
    if (!stillThere) printers.pop_back();
    start(printers);
    auto* label = qobject_cast<QLabel*>(dialog_->control(gui::kPrinterLabelId));
    QCOMPARE(qobject_cast<QPushButton*>(dialog_->control(1011))->isChecked(), true);
    if (stillThere) {
      QCOMPARE(label->text(), QStringLiteral("Office"));
      QCOMPARE(label->toolTip(), QStringLiteral("Office (Office Model 2) on socket://office:9100"));
      QCOMPARE(logLines(*dialog_), bannerLines());
    } else {
      QCOMPARE(label->toolTip(), QStringLiteral("Laser_1 (Generic PostScript) on ipp://laser/ipp/print"));
      QCOMPARE(logLines(*dialog_).first(),
               QStringLiteral("The printer Office chosen last is not on the server localhost:631; the default printer "
                              "is used."));
    }
    files_->write("a.txt", "x\n");
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::keyClick(field(*dialog_, gui::kFileNameId), Qt::Key_Return);
    QVERIFY(waitForJobs(*dialog_));
    QCOMPARE(spooler_.calls.at(0), std::string(stillThere ? "kind Office" : "kind Laser_1"));
  }

  // The checked format stands out in the selection colour; the others
  // carry none of it.
  void checkedFormatIsPlainlyMarked() {
    const QColor highlight = dialog_->palette().color(QPalette::Highlight);
    for (int id : {1010, 1016, 1019}) {
      QTest::mouseClick(dialog_->control(id), Qt::LeftButton);
      for (int other : {1010, 1011, 1016, 1019}) {
        const QImage image = dialog_->control(other)->grab().toImage();
        const int area = image.width() * image.height();
        const int marked = pixelsOf(image, highlight);
        if (other == id)
          QVERIFY2(marked > area / 2, qPrintable(QStringLiteral("%1: %2 of %3").arg(other).arg(marked).arg(area)));
        else
          QVERIFY2(marked < area / 20, qPrintable(QStringLiteral("%1: %2 of %3").arg(other).arg(marked).arg(area)));
      }
    }
  }

  // The mnemonics of the fields and of the formats give them the focus
  // (the buttons' own act at once, as the commands' tests show).
  void everyControlHasItsMnemonic_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");  // object name
    QTest::newRow("Alt+N: the file names") << int(Qt::Key_N) << "fileName";
    QTest::newRow("Alt+O: the option field") << int(Qt::Key_O) << "option";
    QTest::newRow("Alt+M: the checked format") << int(Qt::Key_M) << "format1012";
  }
  void everyControlHasItsMnemonic() {
    QFETCH(int, key);
    QFETCH(QString, focused);
    QTest::keyClick(dialog_.get(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused);
  }

  // From the checked format the arrows move the choice, which is stored as
  // a click is; Enter there prints.
  void arrowsMoveTheFormatAndEnterPrints() {
    QTest::keyClick(dialog_.get(), Qt::Key_M, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("format1013"));
    QVERIFY(qobject_cast<QPushButton*>(dialog_->control(1013))->isChecked());
    QVERIFY(settings_->fileText().contains("Format=1013"));
    QCOMPARE(dialog_->layoutOptionFromRadios(), std::string("-c2"));
    files_->write("a.txt", "x\n");
    field(*dialog_, gui::kFileNameId)->setText("a.txt");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(waitForJobs(*dialog_));
    QVERIFY(boxes_->boxes.empty());
    QCOMPARE(logLines(*dialog_).mid(bannerLines().size()).value(0), QStringLiteral("tavox -c2 a.txt"));
  }
};

TAVOX_REGISTER_GUI_TEST("desktop", DialogDesktopTest);

}  // namespace tavox::guitest

#include "dialog_desktop_test.moc"
