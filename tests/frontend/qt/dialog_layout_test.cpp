// The dialog as it starts: every control of the template with its id,
// caption and kind, in layouts that fit a 1366x768 screen (at a device pixel
// ratio of 1 and of 2) and follow the window's size, the tab order, the log
// that takes what the window gains, the usage banner in two columns, the job
// directory, and the program's own screenshot.
#include <QDir>
#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <set>

#include "frontend/message_log.h"
#include "frontend/printer_destination.h"
#include "frontend/qt/log_view.h"
#include "frontend/qt/preview_window.h"
#include "support/test_support.h"
#include "frontend_support.h"
#include "gui_test_support.h"

namespace tavox::guitest {

using gui::MainDialog;

class DialogLayoutTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporarySettings> settings_;
  test::RecordingSpooler spooler_;
  PrinterDestination printer_;  // the printer each dialog opens with
  test::BoxRecorder boxes_;
  test::TempDir files_;
  std::unique_ptr<MainDialog> dialog_;

  // The printer listed as ready, with what a printer commonly offers, so
  // that every job option control takes part.
  gui::DialogServices services() {
    gui::DialogServices services =
        servicesFor(spooler_, {{"Laser_1", "Generic PostScript", "ipp://printer.local/ipp/print", true, "ready"}});
    services.offers = [](const std::string&) {
      return QueueOffers{99, {"one-sided", "two-sided-long-edge"}, {"1", "2", "4"}, {"iso_a4_210x297mm"},
                         "iso_a4_210x297mm", true, true};
    };
    return services;
  }

  QWidget* named(const char* name) const { return dialog_->findChild<QWidget*>(QString::fromLatin1(name)); }

 private Q_SLOTS:
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    printer_ = PrinterDestination{"Laser_1", "Generic PostScript", "ipp://printer.local/ipp/print"};
    dialog_ = openDialog(services(), printer_, &boxes_);
  }
  void cleanup() {
    dialog_.reset();
    printer_ = {};
    settings_.reset();
  }

  void controlsCarryTheTemplatesIdsCaptionsAndKinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    auto row = [](const char* name, int id, const char* kind, const char* caption) {
      QTest::newRow(name) << QString::fromLatin1(name) << id << QString::fromLatin1(kind) << QString::fromUtf8(caption);
    };
    row("print", 1000, "default button", "&Print");
    row("exit", 1001, "button", "&Exit");
    row("fileNameGroup", 1009, "group", qPrintable(QDir::currentPath().replace("&", "&&")));
    row("printerGroup", -1, "group", "Printer / Device");
    row("selectFile", 1002, "button", "Select &File");
    row("preview", 1020, "button", "Pre&view");
    row("selectPrinter", 1003, "button", "&Select");
    row("fileName", 1004, "edit", "");
    row("rule", -1, "frame", "");
    row("printerLabel", 1006, "label", "Laser_1: ready");
    row("optionGroup", -1, "group", "&Option");
    row("option", 1007, "edit", "");
    row("usage", 1008, "button", "&Usage");
    row("format1010", 1010, "radio", "80x70");
    row("format1011", 1011, "radio", "100x90");
    row("format1012", 1012, "radio", "120x100");
    row("format1013", 1013, "radio", "80x130x2");
    row("format1014", 1014, "radio", "80x70x2");
    row("format1015", 1015, "radio", "180x70");
    row("format1016", 1016, "radio", "80x70x2");
    row("formatGroup", -1, "group", "For&mat (columns x lines x pages)");
    row("leftRightLabel", -1, "label", "(halves apart)");
    row("portraitLabel", -1, "label", "Portrait");
    row("landscapeLabel", -1, "label", "Landscape");
    row("format1019", 1019, "radio", "PostScript File");
    row("directLabel", -1, "label", "Print as it is");
  }
  void controlsCarryTheTemplatesIdsCaptionsAndKinds() {
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QWidget* widget = dialog_->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    QCOMPARE(widget->property("controlId").toInt(), id);
    if (id != -1) QCOMPARE(dialog_->control(id), widget);
    QVERIFY(widget->isVisible());
    // Inside the window, not cut by its edge.
    QVERIFY(dialog_->rect().contains(QRect(widget->mapTo(dialog_.get(), QPoint(0, 0)), widget->size())));

    auto* button = qobject_cast<QPushButton*>(widget);
    if (kind == "default button" || kind == "button" || kind == "radio") {
      QVERIFY(button != nullptr);
      QCOMPARE(button->text(), caption);
      QCOMPARE(button->isDefault(), kind == "default button");
      QCOMPARE(button->isCheckable(), kind == "radio");
      QVERIFY(button->focusPolicy() & Qt::TabFocus);
    } else if (kind == "group") {
      auto* group = qobject_cast<QGroupBox*>(widget);
      QVERIFY(group != nullptr);
      QCOMPARE(group->title(), caption);
    } else if (kind == "edit") {
      auto* edit = qobject_cast<QLineEdit*>(widget);
      QVERIFY(edit != nullptr);
      QCOMPARE(edit->text(), caption);
    } else if (kind == "label") {
      auto* label = qobject_cast<QLabel*>(widget);
      QVERIFY(label != nullptr);
      QCOMPARE(label->text(), caption);
      QCOMPARE(label->textFormat(), Qt::PlainText);
    } else {
      auto* frame = qobject_cast<QFrame*>(widget);
      QVERIFY(frame != nullptr);
      QCOMPARE(frame->frameShape(), QFrame::VLine);
    }
  }

  // The printer as its name and what it does; its make and model and where
  // it prints in the tip; the words when there is none.
  void printerLabelShowsTheNameAndTheState() {
    auto* label = qobject_cast<QLabel*>(named("printerLabel"));
    QCOMPARE(label->toolTip(), QStringLiteral("Laser_1 (Generic PostScript) on ipp://printer.local/ipp/print"));
    dialog_.reset();
    dialog_ = openDialog(servicesFor(spooler_), PrinterDestination{}, &boxes_);
    QCOMPARE(qobject_cast<QLabel*>(named("printerLabel"))->text(), QStringLiteral("no printer found: is CUPS running?"));
  }

  // Dialog units: a quarter of the average letter width across, an eighth
  // of the font's height down, rounded the way Windows does.
  void dialogUnitsScaleTheLayout_data() {
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("the whole window, 6 x 12") << 6 << 12 << QRect(0, 0, 266, 359) << QRect(0, 0, 399, 539);
    QTest::newRow("the list, 6 x 12") << 6 << 12 << QRect(4, 185, 260, 168) << QRect(6, 278, 390, 252);
    QTest::newRow("the rule, 7 x 15") << 7 << 15 << QRect(165, 5, 1, 50) << QRect(289, 9, 2, 94);
  }
  void dialogUnitsScaleTheLayout() {
    QFETCH(int, baseX);
    QFETCH(int, baseY);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    gui::DialogUnits du(baseX, baseY);
    QCOMPARE(du.rect(units.x(), units.y(), units.width(), units.height()), pixels);
  }

  // The dialog's font is a 9-point Japanese Gothic, and its units come from it.
  void dialogFontIsA9PointGothicThatSetsTheUnits() {
    const QFont font = dialog_->font();
    QCOMPARE(font.pointSize(), 9);
    const QString family = QFontInfo(font).family();
    QVERIFY2(family.contains("Gothic") || family.contains(QStringLiteral("ゴシック")), qPrintable(family));
    QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    QCOMPARE(dialog_->units().baseX(), (letters / 26 + 1) / 2);
    QCOMPARE(dialog_->units().baseY(), metrics.height());
  }

  void windowCarriesTheCaptionTheIconAndIsResizable() {
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Tavox Ver4.06"));
    QVERIFY(!dialog_->windowIcon().isNull());
    const Qt::WindowFlags flags = dialog_->windowFlags();
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
      QVERIFY(flags.testFlag(hint));
    QVERIFY(dialog_->isSizeGripEnabled());
    QVERIFY(dialog_->minimumSize().width() < dialog_->width() || dialog_->minimumSizeHint().width() < dialog_->width());
  }

  // On a laptop's 1366x768 screen (the test's screen; its pixels doubled
  // in the high-DPI run) the dialog and its preview each fit, the dialog at
  // the top left; at the smallest size the layout allows, no control is
  // squeezed below its own smallest size and none covers another.
  void dialogAndPreviewFitTheScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1366, 768));
    qInfo("device pixel ratio %g", dialog_->devicePixelRatioF());
    QVERIFY2(screen.contains(dialog_->frameGeometry()), qPrintable(QString("%1x%2").arg(dialog_->width()).arg(dialog_->height())));
    QCOMPARE(dialog_->pos(), screen.topLeft());
    files_.write("a.txt", "text\n", test::kPinnedTime);
    dialog_.reset();
    settings_ = std::make_unique<TemporarySettings>();
    dialog_ = openDialog(services(), printer_, &boxes_);
    qobject_cast<QLineEdit*>(named("fileName"))->setText(text(files_.path() + "/a.txt"));
    QPointer<gui::PreviewWindow> preview = dialog_->preview();
    QVERIFY(preview != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QVERIFY2(preview->height() <= screen.height() - 40, qPrintable(QString::number(preview->height())));
    QVERIFY(preview->width() <= screen.width());
    preview->close();

    dialog_->resize(dialog_->minimumSizeHint());
    QTest::qWait(0);
    const QList<QWidget*> widgets = dialog_->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
      if (!widget->isVisible() || widget->window() != dialog_.get() || widget->objectName().isEmpty() ||
          widget->objectName().startsWith("qt_"))
        continue;
      const QSize smallest = widget->minimumSizeHint();
      if (smallest.isValid())
        QVERIFY2(widget->width() >= smallest.width() && widget->height() >= smallest.height(),
                 qPrintable(widget->objectName()));
      for (QWidget* other : widgets)
        if (other != widget && other->parentWidget() == widget->parentWidget() && other->isVisible() &&
            !other->objectName().isEmpty() && !other->objectName().startsWith("qt_") && qobject_cast<QGroupBox*>(widget->parentWidget()) == nullptr)
          QVERIFY2(!widget->geometry().intersects(other->geometry()),
                   qPrintable(widget->objectName() + " covers " + other->objectName()));
    }
  }

  // The frames stand behind the controls inside them: a click on a format
  // reaches the button, not the group box drawn around it.
  void framesDoNotCoverTheControlsInside() {
    for (const char* name : {"format1010", "format1016", "format1019", "selectFile", "fileName", "option", "usage", "copies"}) {
      QWidget* widget = named(name);
      const QPoint centre = widget->mapTo(dialog_.get(), widget->rect().center());
      QWidget* hit = dialog_->childAt(centre);
      QVERIFY2(hit == widget || widget->isAncestorOf(hit), name);
    }
  }

  void tabOrderFollowsTheLayoutFromPrint() {
    QCOMPARE(dialog_->focusWidget(), named("print"));
    QStringList order;
    QWidget* widget = named("print");
    do {
      if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
          !widget->objectName().startsWith("qt_") &&
          widget->window() == dialog_.get())
        order << widget->objectName();
      widget = widget->nextInFocusChain();
    } while (widget != named("print"));
    QCOMPARE(order, QStringList({"print", "exit", "selectFile", "preview", "selectPrinter", "fileName", "log", "option",
                                 "copies", "pages", "sides", "numberUp", "paper", "usage",
                                 "format1010", "format1011", "format1012", "format1013", "format1014", "format1015",
                                 "format1016", "format1019"}));
    // And Tab walks it as a user would.
    QTest::keyClick(dialog_.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), named("exit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), named("selectFile"));
  }

  // The log takes what the window gains, across and down; the controls
  // above it keep their sizes.
  void logTakesWhatTheWindowGains() {
    QWidget* log = named("log");
    const QSize logBefore = log->size();
    const QSize printBefore = named("print")->size();
    const int optionHeight = named("option")->height();
    dialog_->resize(dialog_->size() + QSize(200, 150));
    QTRY_COMPARE(log->size(), logBefore + QSize(200, 150));
    QCOMPARE(named("print")->size(), printBefore);
    QCOMPARE(named("option")->height(), optionHeight);
    QCOMPARE(log->mapTo(dialog_.get(), QPoint(log->width(), 0)).x() + dialog_->layout()->contentsMargins().right(),
             dialog_->width());
  }

  void logStartsWithTheUsageBanner() {
    QCOMPARE(logLines(*dialog_), bannerLines());
    auto* list = qobject_cast<QListWidget*>(named("log"));
    QCOMPARE(list->currentRow(), list->count() - 1);  // the newest line selected
  }

  // The list refuses lines beyond its capacity, and the log then drops the
  // oldest ones; the newest line is always the selected one.
  void fullListDropsItsOldestLines_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("room for all") << 5 << 3 << QStringList{"line 1", "line 2", "line 3"};
    QTest::newRow("room for three") << 3 << 5 << QStringList{"line 3", "line 4", "line 5"};
    QTest::newRow("room for one") << 1 << 2 << QStringList{"line 2"};
  }
  void fullListDropsItsOldestLines() {
    QFETCH(int, capacity);
    QFETCH(int, lines);
    QFETCH(QStringList, kept);
    QListWidget list;
    gui::ListLogView view(&list, capacity);
    test::BoxRecorder unboundBoxes;
    MessageLog log(unboundBoxes);
    log.bind(&view);
    for (int i = 1; i <= lines; ++i) log.line("line " + std::to_string(i));
    QStringList shown;
    for (int i = 0; i < list.count(); ++i) shown << list.item(i)->text();
    QCOMPARE(shown, kept);
    QCOMPARE(list.currentRow(), list.count() - 1);
  }

  // The dialog's list counts the front end's own messages: beyond 1000,
  // each new one removes the oldest line, here the banner's first lines.
  void dialogLogRemovesTheOldestLineBeyondAThousandMessages() {
    const QStringList banner = bannerLines();
    for (int i = 1; i <= 1005; ++i) dialog_->messageLog().message("message %d", i);
    const QStringList lines = logLines(*dialog_);
    QCOMPARE(lines.size(), banner.size() + 1000);
    QCOMPARE(lines.mid(0, banner.size() - 5), banner.mid(5));
    QCOMPARE(lines[banner.size() - 5], QStringLiteral("message 1"));
    QCOMPARE(lines.last(), QStringLiteral("message 1005"));
  }

  // The option lines "\t-x\twhat it does": the second column begins at the
  // same place on every line, as the list draws them.
  void bannerColumnsLineUp() {
    auto* list = qobject_cast<QListWidget*>(named("log"));
    auto* delegate = dynamic_cast<gui::TabbedItemDelegate*>(list->itemDelegate());
    QVERIFY(delegate != nullptr);
    QCOMPARE(delegate->tabStop(), qreal(dialog_->units().x(32)));
    std::set<qreal> firstColumn, secondColumn;
    int optionLines = 0;
    for (const QString& line : logLines(*dialog_)) {
      if (!line.startsWith('\t')) continue;
      ++optionLines;
      firstColumn.insert(gui::logColumnStart(line, 1, list->font(), delegate->tabStop()));
      secondColumn.insert(gui::logColumnStart(line, 2, list->font(), delegate->tabStop()));
    }
    QVERIFY(optionLines >= 13);
    QCOMPARE(firstColumn.size(), std::size_t(1));
    QCOMPARE(secondColumn.size(), std::size_t(1));
    QVERIFY(*secondColumn.begin() > *firstColumn.begin());
  }

  void fileNameGroupShowsTheCurrentDirectory() {
    QString current = QDir::currentPath();
    QCOMPARE(text(dialog_->jobDirectory()), current);
    QCOMPARE(qobject_cast<QGroupBox*>(named("fileNameGroup"))->title(), QString(current).replace("&", "&&"));
  }

  // tavox-gui --screenshot PATH: a picture of the dialog as it starts.
  void screenshotSwitchSavesThePictureOfTheDialog() {
    QTemporaryDir dir;
    const QString path = dir.filePath("dialog.png");
    QProcess program;
    program.start(QStringLiteral(TAVOX_GUI_BINARY), {"--screenshot", path});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QImage picture(path);
    QVERIFY(!picture.isNull());
    // The whole window as the program starts it, on this screen.
    const QSize logical = picture.size() / dialog_->devicePixelRatioF();  // a PNG keeps no ratio
    QVERIFY(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->availableGeometry().size()).contains(QRect(QPoint(0, 0), logical)));
    QVERIFY2(logical.width() > 600 && logical.height() > 400, qPrintable(QString("%1x%2").arg(logical.width()).arg(logical.height())));
    // Ink, not an empty window: the captions and the banner are drawn.
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
      for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    QVERIFY(colours.size() > 16);
  }

  void screenshotSwitchReportsAPlaceItCannotWrite() {
    QProcess program;
    program.start(QStringLiteral(TAVOX_GUI_BINARY), {"--screenshot", "/nonexistent-dir/dialog.png"});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(program.readAllStandardError().contains("cannot write the screenshot /nonexistent-dir/dialog.png"));
  }
};

TAVOX_REGISTER_GUI_TEST("layout", DialogLayoutTest);

}  // namespace tavox::guitest

#include "dialog_layout_test.moc"
