// The two settings kept per user: Format, stored at every click on a format
// button, and Option, stored at Exit and the close box; both restored at the
// next start.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "frontend/printer_destination.h"
#include "frontend_support.h"
#include "gui_test_support.h"

namespace tavox::guitest {

using gui::MainDialog;

namespace {

// The id of the checked format button, -1 when none is.
int checkedFormat(const MainDialog& dialog) {
  int checked = -1;
  for (int id : {1010, 1011, 1012, 1013, 1014, 1015, 1016, 1019}) {
    auto* button = qobject_cast<QPushButton*>(dialog.control(id));
    if (button->isChecked()) {
      if (checked != -1) return -2;  // two checked: never right
      checked = id;
    }
  }
  return checked;
}

QLineEdit* optionField(const MainDialog& dialog) { return qobject_cast<QLineEdit*>(dialog.control(gui::kOptionId)); }

}  // namespace

class DialogSettingsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporarySettings> settings_;
  PrinterDestination printer_;  // the printer each dialog opens with
  test::RecordingSpooler spooler_;
  test::BoxRecorder boxes_;

  std::unique_ptr<MainDialog> start() { return openDialog(servicesFor(spooler_), printer_, &boxes_); }

 private Q_SLOTS:
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    printer_ = PrinterDestination{"Laser_1", "", ""};
  }
  void cleanup() {
    printer_ = {};
    settings_.reset();
  }

  void firstStartChecks120x100AndLeavesTheOptionEmpty() {
    auto dialog = start();
    QCOMPARE(checkedFormat(*dialog), 1012);
    QCOMPARE(optionField(*dialog)->text(), QString());
    QCOMPARE(dialog->layoutOptionFromRadios(), std::string("-c120"));
    QCOMPARE(logLines(*dialog), bannerLines());
    QVERIFY(!QFile::exists(settings_->file()));  // nothing stored before the user does something
  }

  void clickOnAFormatStoresItAtOnce_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("option");
    for (auto [id, option] : {std::pair{1010, "-c80"}, {1013, "-c2"}, {1016, "-y2"}, {1019, "-ps"}})
      QTest::newRow(option) << id << QString::fromLatin1(option);
  }
  void clickOnAFormatStoresItAtOnce() {
    QFETCH(int, id);
    QFETCH(QString, option);
    auto dialog = start();
    QTest::mouseClick(dialog->control(id), Qt::LeftButton);
    QCOMPARE(checkedFormat(*dialog), id);
    QCOMPARE(text(dialog->layoutOptionFromRadios()), option);
    // On disk while the dialog is still open.
    QVERIFY2(settings_->fileText().contains(QStringLiteral("Format=%1").arg(id)), qPrintable(settings_->fileText()));
    QVERIFY(!settings_->fileText().contains("Option"));
  }

  void keyboardChoiceOfAFormatStoresItToo() {
    auto dialog = start();
    dialog->control(1015)->setFocus();
    QTest::keyClick(dialog->control(1015), Qt::Key_Space);
    QCOMPARE(checkedFormat(*dialog), 1015);
    QVERIFY(settings_->fileText().contains("Format=1015"));
  }

  // Exit, Esc and the close box all store the option text; a restart
  // restores it with the format.
  void endingTheDialogStoresTheOptionAndARestartRestoresBoth_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"Exit button", "Alt+E", "Escape", "close box"}) QTest::newRow(how) << QString(how);
  }
  void endingTheDialogStoresTheOptionAndARestartRestoresBoth() {
    QFETCH(QString, how);
    {
      auto dialog = start();
      QTest::mouseClick(dialog->control(1016), Qt::LeftButton);
      QTest::mouseClick(optionField(*dialog), Qt::LeftButton);
      QTest::keyClicks(optionField(*dialog), "-nl -m, -t4");
      QVERIFY(!settings_->fileText().contains("Option"));  // not before the dialog ends
      if (how == "Exit button")
        QTest::mouseClick(dialog->control(gui::kExitId), Qt::LeftButton);
      else if (how == "Alt+E")
        QTest::keyClick(dialog.get(), Qt::Key_E, Qt::AltModifier);
      else if (how == "Escape")
        QTest::keyClick(optionField(*dialog), Qt::Key_Escape);
      else
        dialog->close();
      QTRY_VERIFY(!dialog->isVisible());  // a mnemonic presses its button for a moment first
      QCOMPARE(dialog->result(), 0);
      // Clicks after the end store nothing more.
      QTest::mouseClick(dialog->control(1010), Qt::LeftButton);
    }
    QVERIFY(settings_->fileText().contains("Format=1016"));
    auto restarted = start();
    QCOMPARE(checkedFormat(*restarted), 1016);
    QCOMPARE(optionField(*restarted)->text(), QStringLiteral("-nl -m, -t4"));
  }

  void optionTypedButNotEndedWithExitIsNotKept() {
    {
      auto dialog = start();
      QTest::keyClicks(optionField(*dialog), "-nl");
    }
    auto restarted = start();
    QCOMPARE(optionField(*restarted)->text(), QString());
  }

  void storedValuesAreRestoredAsTheyCan_data() {
    QTest::addColumn<QVariant>("format");  // invalid: not stored
    QTest::addColumn<QVariant>("option");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("field");
    const QString longest(127, 'x');
    QTest::newRow("both stored") << QVariant(1011) << QVariant("-nl -m") << 1011 << "-c100" << "-nl -m";
    QTest::newRow("PostScript File") << QVariant(1019) << QVariant() << 1019 << "-ps" << "";
    QTest::newRow("a format that names no button") << QVariant(1017) << QVariant() << -1 << "-c120" << "";
    QTest::newRow("an id below the buttons") << QVariant(999) << QVariant() << -1 << "-c120" << "";
    QTest::newRow("a format that is no number") << QVariant("wide") << QVariant() << 1012 << "-c120" << "";
    QTest::newRow("the longest option text") << QVariant() << QVariant(longest) << 1012 << "-c120" << longest;
    QTest::newRow("an option text too long") << QVariant() << QVariant(QString(128, 'x')) << 1012 << "-c120" << "";
    QTest::newRow("an option text of 43 Japanese characters") << QVariant() << QVariant(QString(43, QChar(0x7E26)))
                                                              << 1012 << "-c120" << "";
    QTest::newRow("an option that is a list") << QVariant() << QVariant(QStringList{"-nl", "-m"}) << 1012 << "-c120"
                                              << "";
  }
  void storedValuesAreRestoredAsTheyCan() {
    QFETCH(QVariant, format);
    QFETCH(QVariant, option);
    QFETCH(int, checked);
    QFETCH(QString, layout);
    QFETCH(QString, field);
    if (format.isValid()) settings_->write("Format", format);
    if (option.isValid()) settings_->write("Option", option);
    auto dialog = start();
    QCOMPARE(checkedFormat(*dialog), checked);
    QCOMPARE(text(dialog->layoutOptionFromRadios()), layout);
    QCOMPARE(optionField(*dialog)->text(), field);
  }

  // With no button checked, Print runs the job with -c120, and the first
  // click stores a format that names a button.
  void noCheckedFormatPrintsWith120x100() {
    settings_->write("Format", 1017);
    QTemporaryDir dir;
    QFile file(dir.filePath("a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello\n");
    file.close();
    QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    auto dialog = start();
    QDir::setCurrent(previous);
    spooler_ = test::RecordingSpooler();
    QTest::keyClicks(dialog->control(gui::kFileNameId), "a.txt");
    QTest::mouseClick(dialog->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog));
    QVERIFY(logLines(*dialog).contains("tavox -c120 a.txt"));
    QVERIFY(spooler_.bytes.find("%!PS-Adobe-1.0") == 0);
    QTest::mouseClick(dialog->control(1014), Qt::LeftButton);
    QVERIFY(settings_->fileText().contains("Format=1014"));
  }

  // A settings place that cannot be written (below a plain file): the
  // defaults, a word in the log, and no attempt to store.
  void settingsThatCannotBeWrittenAreReportedAndNotStored() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());
    auto dialog = start();
    QCOMPARE(checkedFormat(*dialog), 1012);
    const QStringList lines = logLines(*dialog);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), "The settings cannot be stored in " + blocker.fileName() + "/Orvane/tavox.conf.");
    QCOMPARE(lines.mid(1), bannerLines());
    QTest::mouseClick(dialog->control(1010), Qt::LeftButton);
    QCOMPARE(logLines(*dialog).size(), lines.size());  // no second report, no store
  }
};

TAVOX_REGISTER_GUI_TEST("settings", DialogSettingsTest);

}  // namespace tavox::guitest

#include "dialog_settings_test.moc"
