// The dialog in Japanese, as the locale of a Japanese desktop chooses it
// (this class runs under LANG=ja_JP.UTF-8 alone): the template's Japanese
// captions and message texts come back, in glyphs of a font that has them;
// the formatter's messages in the log stay as they are; the dialog still
// fits a 1366x768 screen.
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

#include "frontend/printer_destination.h"
#include "frontend/qt/preview_window.h"
#include "frontend_support.h"
#include "gui_test_support.h"
#include "support/test_support.h"

namespace tavox::guitest {

class DialogTranslationTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporarySettings> settings_;
  test::RecordingSpooler spooler_;
  test::BoxRecorder boxes_;
  std::unique_ptr<gui::MainDialog> dialog_;

  QString captionOf(const char* name) const {
    QWidget* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    return QString();
  }

 private Q_SLOTS:
  void initTestCase() { QCOMPARE(QLocale().name(), QStringLiteral("ja_JP")); }
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    dialog_ = openDialog(servicesFor(spooler_), PrinterDestination{"Laser_1", "", ""}, &boxes_);
  }
  void cleanup() {
    dialog_.reset();
    settings_.reset();
  }

  void captionsAreTheTemplatesJapanese_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("formatGroup") << "formatGroup" << QStringLiteral(" For&mat (桁x行x頁) ");
    QTest::newRow("leftRightLabel") << "leftRightLabel" << QStringLiteral("(左右別ページ)");
    QTest::newRow("portraitLabel") << "portraitLabel" << QStringLiteral("縦");
    QTest::newRow("landscapeLabel") << "landscapeLabel" << QStringLiteral("横");
    QTest::newRow("directLabel") << "directLabel" << QStringLiteral("直接印刷");
    // The template's English captions stay as they are.
    QTest::newRow("print") << "print" << QStringLiteral("&Print");
    QTest::newRow("format1019") << "format1019" << QStringLiteral("PostScript File");
  }
  void captionsAreTheTemplatesJapanese() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QCOMPARE(captionOf(qPrintable(name)), caption);
  }

  // Every Japanese caption comes out in glyphs of a font that has them, not
  // in the empty boxes of a missing glyph.
  void japaneseCaptionsHaveGlyphs() {
    for (const char* name : {"formatGroup", "leftRightLabel", "portraitLabel", "landscapeLabel", "directLabel",
                             "jobOptions"}) {
      QWidget* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(name));
      const QString caption = captionOf(name);
      QVERIFY2(!caption.isEmpty(), name);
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
  }

  void messageBoxesAreTheTemplatesJapanese() {
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QCOMPARE(boxes_.texts(), std::vector<std::string>{"ファイル名を選択して下さい。"});
    boxes_.boxes.clear();
    qobject_cast<QLineEdit*>(dialog_->control(gui::kFileNameId))->setText(QStringLiteral("a.txt"));
    qobject_cast<QLineEdit*>(dialog_->control(gui::kOptionId))->setText(QStringLiteral("-zz"));
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QCOMPARE(boxes_.texts(), std::vector<std::string>{"オプション指定に誤りがあります\noption not understood: -zz"});
    QVERIFY(spooler_.calls.empty());
  }

  void noPrinterIsSaidInJapanese() {
    dialog_.reset();
    dialog_ = openDialog(servicesFor(spooler_), PrinterDestination{}, &boxes_);
    QCOMPARE(captionOf("printerLabel"), QStringLiteral("プリンタが見つかりません: CUPS は動いていますか?"));
  }

  // The preview window speaks the dialog's language too.
  void previewSpeaksJapanese() {
    test::TempDir files;
    files.write("a.txt", "text\n", test::kPinnedTime);
    qobject_cast<QLineEdit*>(dialog_->control(gui::kFileNameId))->setText(text(files.path() + "/a.txt"));
    QPointer<gui::PreviewWindow> window = dialog_->preview();
    QVERIFY(window != nullptr);
    QCOMPARE(window->findChild<QPushButton*>("print")->text(), QStringLiteral("印刷(&R)"));
    QCOMPARE(window->findChild<QPushButton*>("save")->text(), QStringLiteral("PDF で保存(&S)..."));
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" のプレビュー")));
    window->close();
  }

  // The formatter's messages are its own, in every language.
  void logKeepsTheFormattersWords() { QCOMPARE(logLines(*dialog_), bannerLines()); }

  void japaneseDialogFitsTheScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1366, 768));
    QVERIFY2(screen.contains(dialog_->frameGeometry()),
             qPrintable(QString("%1x%2").arg(dialog_->width()).arg(dialog_->height())));
  }
};

TAVOX_REGISTER_GUI_TEST("translation", DialogTranslationTest);

}  // namespace tavox::guitest

#include "dialog_translation_test.moc"
