// The dialog as it starts: every control with its caption, kind and place,
// the tab order, the Japanese captions, the log list that follows the
// window's size, the usage banner in two columns, the job directory, and the
// program's own screenshot.
#include <QDir>
#include <QFrame>
#include <QGlyphRun>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <set>

#include "frontend/message_log.h"
#include "frontend/printer_destination.h"
#include "frontend/qt/log_view.h"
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
  std::unique_ptr<MainDialog> dialog_;

  QWidget* named(const char* name) const { return dialog_->findChild<QWidget*>(QString::fromLatin1(name)); }

 private Q_SLOTS:
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    printer_ = PrinterDestination{"Laser_1", "Generic PostScript", "ipp://printer.local/ipp/print"};
    dialog_ = openDialog(servicesFor(spooler_), printer_, &boxes_);
  }
  void cleanup() {
    dialog_.reset();
    printer_ = {};
    settings_.reset();
  }

  void controlsStandWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("units");  // x, y, width, height in dialog units
    auto row = [](const char* name, int id, const char* kind, const char* caption, QRect units) {
      QTest::newRow(name) << QString::fromLatin1(name) << id << QString::fromLatin1(kind) << QString::fromUtf8(caption)
                          << units;
    };
    row("print", 1000, "default button", "&Print", {190, 10, 50, 14});
    row("exit", 1001, "button", "&Exit", {190, 35, 50, 14});
    row("fileNameGroup", 1009, "group", qPrintable(QDir::currentPath().replace("&", "&&")), {5, 10, 145, 50});
    row("printerGroup", -1, "group", "Printer / Device", {5, 65, 145, 55});
    row("selectFile", 1002, "button", "Select &File", {50, 40, 50, 14});
    row("preview", 1020, "button", "Pre&view", {102, 40, 44, 14});
    row("selectPrinter", 1003, "button", "&Select", {50, 100, 50, 14});
    row("fileName", 1004, "edit", "", {15, 19, 125, 14});
    row("rule", -1, "frame", "", {165, 5, 1, 50});
    row("printerLabel", 1006, "label", "Laser_1 (Generic PostScript) on ipp://printer.local/ipp/print",
        {15, 80, 125, 20});
    row("optionGroup", -1, "group", "&Option", {5, 125, 145, 55});
    row("option", 1007, "edit", "", {10, 140, 130, 14});
    row("usage", 1008, "button", "&Usage", {50, 160, 50, 14});
    row("format1010", 1010, "radio", "80x70", {170, 85, 40, 10});
    row("format1011", 1011, "radio", "100x90", {170, 100, 40, 10});
    row("format1012", 1012, "radio", "120x100", {170, 115, 40, 10});
    row("format1013", 1013, "radio", "80x130x2", {170, 130, 40, 10});
    row("format1014", 1014, "radio", "80x70x2", {215, 85, 40, 10});
    row("format1015", 1015, "radio", "180x70", {215, 100, 40, 10});
    row("format1016", 1016, "radio", "80x70x2", {215, 115, 40, 10});
    row("formatGroup", -1, "group", " For&mat (桁x行x頁) ", {165, 60, 100, 120});
    row("leftRightLabel", -1, "label", "(左右別ページ)", {215, 125, 45, 8});
    row("portraitLabel", -1, "label", "縦", {185, 75, 8, 8});
    row("landscapeLabel", -1, "label", "横", {230, 75, 8, 8});
    row("format1019", 1019, "radio", "PostScript File", {170, 160, 85, 10});
    row("directLabel", -1, "label", "直接印刷", {195, 150, 28, 8});
  }
  void controlsStandWhereTheLayoutPutsThem() {
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QRect, units);
    QWidget* widget = dialog_->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    QCOMPARE(widget->property("controlId").toInt(), id);
    if (id != -1) QCOMPARE(dialog_->control(id), widget);
    QCOMPARE(widget->geometry(), dialog_->units().rect(units.x(), units.y(), units.width(), units.height()));
    QVERIFY(widget->isVisible());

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
      QCOMPARE(frame->frameShape(), QFrame::Box);
    }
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

  void windowCarriesTheCaptionTheIconAndTheLayoutsSize() {
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Tavox Ver4.06"));
    QVERIFY(!dialog_->windowIcon().isNull());
    QCOMPARE(dialog_->size(), QSize(dialog_->units().x(266), dialog_->units().y(359)));
    const Qt::WindowFlags flags = dialog_->windowFlags();
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
      QVERIFY(flags.testFlag(hint));
  }

  // The frames stand behind the controls inside them: a click on a format
  // reaches the button, not the group box drawn around it.
  void framesDoNotCoverTheControlsInside() {
    for (const char* name : {"format1010", "format1016", "format1019", "selectFile", "fileName", "option", "usage"}) {
      QWidget* widget = named(name);
      QPoint centre = widget->geometry().center();
      QCOMPARE(dialog_->childAt(centre), widget);
    }
  }

  void tabOrderFollowsTheLayoutFromPrint() {
    QCOMPARE(dialog_->focusWidget(), named("print"));
    QStringList order;
    QWidget* widget = named("print");
    do {
      if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
          widget->window() == dialog_.get())
        order << widget->objectName();
      widget = widget->nextInFocusChain();
    } while (widget != named("print"));
    QCOMPARE(order, QStringList({"print", "exit", "selectFile", "preview", "selectPrinter", "fileName", "log", "option", "usage",
                                 "format1010", "format1011", "format1012", "format1013", "format1014", "format1015",
                                 "format1016", "format1019"}));
    // And Tab walks it as a user would.
    QTest::keyClick(dialog_.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), named("exit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), named("selectFile"));
  }

  // Every Japanese caption comes out in glyphs of a font that has them, not
  // in the empty boxes of a missing glyph.
  void japaneseCaptionsHaveGlyphs_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"formatGroup", "leftRightLabel", "portraitLabel", "landscapeLabel", "directLabel"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void japaneseCaptionsHaveGlyphs() {
    QFETCH(QString, name);
    QWidget* widget = dialog_->findChild<QWidget*>(name);
    QString caption = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                    : qobject_cast<QGroupBox*>(widget)->title();
    QTextLayout layout(caption, widget->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
      for (quint32 index : run.glyphIndexes()) {
        QVERIFY2(index != 0, qPrintable(caption + " has a missing glyph in " + run.rawFont().familyName()));
        ++glyphs;
      }
    QVERIFY(glyphs >= caption.trimmed().size());
  }

  void logListFollowsTheWindowsSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as laid out") << QSize();
    QTest::newRow("wider and taller") << QSize(900, 1000);
    QTest::newRow("narrower") << QSize(300, 700);
    QTest::newRow("as short as the list's top") << QSize(500, 10);
  }
  void logListFollowsTheWindowsSize() {
    QFETCH(QSize, size);
    if (size.isValid()) dialog_->resize(size);
    const QSize client = dialog_->size();
    const int top = dialog_->logTop();
    QCOMPARE(top, dialog_->units().y(185));
    QCOMPARE(named("log")->geometry(),
             QRect(8, top, std::max(0, client.width() - 16), std::max(0, client.height() - top - 8)));
    // Nothing else moves.
    QCOMPARE(named("print")->geometry(), dialog_->units().rect(190, 10, 50, 14));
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
    QCOMPARE(picture.size() / picture.devicePixelRatio(), dialog_->size());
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
