// The dialog's commands as a user gives them: Print (empty field, a job,
// wrong options), Usage, Select File, Select (printer), the keyboard, and
// the message boxes the QMessageBox function shows.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "frontend/printer_destination.h"
#include "frontend/qt/message_boxes.h"
#include "frontend/qt/preview_window.h"
#include "frontend/qt/printer_chooser.h"
#include "frontend_support.h"
#include "gui_test_support.h"
#include "support/test_support.h"

namespace tavox::guitest {

using gui::MainDialog;

namespace {

// The cast gives null when the id is not a line edit, and the callers use the result unchecked, so
// pass only ids of text fields.
QLineEdit* field(const MainDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.control(id)); }
QString groupTitle(const MainDialog& dialog) {
  return qobject_cast<QGroupBox*>(dialog.control(gui::kFileNameGroupId))->title();
}
// The printer label's tip: the queue, its make and model, where it prints.
QString printerLabelText(const MainDialog& dialog) {
  return qobject_cast<QLabel*>(dialog.control(gui::kPrinterLabelId))->toolTip();
}

// The first entry repeats the strings that init() puts in printer_, which lets the chooser find
// the current printer in row 0. Change both together.
std::vector<CupsDestination> twoPrinters() {
  return {{"Laser_1", "Generic PostScript", "ipp://laser/ipp/print", true},
          {"Office", "Office Model 2", "socket://office:9100", false}};
}

}  // namespace

// Qt Test runs init() and cleanup() around every data row, so each row gets a new dialog, spooler
// record and directory. A function ending in _data fills the table for the test of the same name.
// Checks such as QVERIFY return only from the function or lambda they stand in.
class DialogCommandsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporarySettings> settings_;
  std::unique_ptr<test::TempDir> files_;
  // Calls and document bytes of the dialog's jobs are recorded here and read by the tests after
  // the job has ended.
  test::RecordingSpooler spooler_;
  // The dialog gets a plain pointer to this recorder, so the recorder has to outlive the dialog.
  std::unique_ptr<test::BoxRecorder> boxes_;
  PrinterDestination printer_;  // the printer each dialog opens with
  std::unique_ptr<MainDialog> dialog_;
  // The current directory belongs to the whole process, so it is put back after each row.
  QString previousDirectory_;

  // The directory is entered before the dialog opens, because the tests expect the dialog's job
  // directory to start there. A test that needs other printers resets dialog_ and calls this
  // again.
  void startIn(const std::string& directory, std::vector<CupsDestination> printers = twoPrinters()) {
    QVERIFY(QDir::setCurrent(text(directory)));
    dialog_ = openDialog(servicesFor(spooler_, std::move(printers), "localhost:631"), printer_, boxes_.get());
  }

 private Q_SLOTS:
  // The settings come first and the dialog last, so that everything the dialog is opened with is
  // already in place. The previous directory has to be read before startIn() changes it.
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    files_ = std::make_unique<test::TempDir>();
    files_->write("a.txt", "first file\n", test::kPinnedTime);
    files_->write("b.txt", "second file\n\tindented\n", test::kPinnedTime);
    spooler_ = test::RecordingSpooler();
    boxes_ = std::make_unique<test::BoxRecorder>();
    printer_ = PrinterDestination{"Laser_1", "Generic PostScript", "ipp://laser/ipp/print"};
    previousDirectory_ = QDir::currentPath();
    startIn(files_->path());
  }
  // The dialog goes first because it still points at the recorder. The process leaves the
  // temporary directory before files_ is released, and the settings go last, having been there for
  // the dialog's whole life.
  void cleanup() {
    dialog_.reset();
    boxes_.reset();
    QDir::setCurrent(previousDirectory_);
    printer_ = {};
    files_.reset();
    settings_.reset();
  }

  // The row of three blanks shows that a field with nothing but blanks counts as empty.
  void printWithoutFileNamesAsksForThem_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::newRow("click, empty field") << "" << "click";
    QTest::newRow("Alt+P, empty field") << "" << "Alt+P";
    QTest::newRow("Enter in the field of blanks") << "   " << "Enter";
    QTest::newRow("Enter in the option field") << "" << "Enter in option";
  }
  void printWithoutFileNamesAsksForThem() {
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QLineEdit* names = field(*dialog_, gui::kFileNameId);
    QTest::keyClicks(names, typed);
    // Each way of giving the command has to end in the same single box, so the checks below do not
    // depend on the row.
    if (how == "click")
      QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    else if (how == "Alt+P")
      QTest::keyClick(dialog_.get(), Qt::Key_P, Qt::AltModifier);
    else if (how == "Enter")
      QTest::keyClick(names, Qt::Key_Return);
    else
      QTest::keyClick(field(*dialog_, gui::kOptionId), Qt::Key_Return);
    // A mnemonic presses its button the way a click does, shown for a moment.
    QTRY_COMPARE(boxes_->boxes.size(), std::size_t(1));
    // Index 0 exists here, since the QTRY_COMPARE above leaves the function unless there is
    // exactly one box.
    const MessageBoxRequest& box = boxes_->boxes[0];
    QCOMPARE(text(box.text), QStringLiteral("Choose the files to print: type their names, or use Select File."));
    QCOMPARE(text(box.title), QStringLiteral("Tavox Ver4.06"));
    QCOMPARE(box.icon, BoxIcon::error);
    QVERIFY(box.ownedByDialog);
    QVERIFY(spooler_.calls.empty());  // no job
    QVERIFY(dialog_->isVisible());
  }

  // A job runs beside the dialog: while the printer holds it, a window says
  // what prints where, the dialog answers, and Cancel ends the job; let
  // through, the job carries the chosen printer, format, options and files,
  // with the formatter's document as its data.
  void printRunsBesideTheDialogAndCanBeCancelled_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("let through") << "";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Escape in the window") << "Escape";
  }
  void printRunsBesideTheDialogAndCanBeCancelled() {
    QFETCH(QString, how);
    // The gate is a local, while dialog_ lives until cleanup(). The job must therefore be over
    // before this function returns, which waitForJobs() below sees to.
    WriteGate gate;
    gate.close();
    // Without this reset the assignment would open the second dialog while the first still
    // existed.
    dialog_.reset();
    dialog_ = openDialog(servicesFor(spooler_, twoPrinters(), "localhost:631", &gate), printer_, boxes_.get());
    // This click changes the format: the command line expected below has -c80, where the tests
    // that leave the formats alone expect -c120.
    QTest::mouseClick(dialog_->control(1010), Qt::LeftButton);
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt b.txt");
    QTest::keyClicks(field(*dialog_, gui::kOptionId), "-nl");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);

    // The job moves on by itself, so the test waits until a write is really held. Checked earlier,
    // the window and the cursor might not be there yet.
    QTRY_VERIFY(gate.holding());
    QVERIFY(dialog_->printing());
    auto* window = dialog_->findChild<QDialog*>("printing");
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(window->findChild<QLabel*>()->text().startsWith("Printing a.txt b.txt on Laser_1"));
    QCOMPARE(dialog_->cursor().shape(), Qt::BusyCursor);
    // The dialog answers meanwhile.
    QTest::mouseClick(dialog_->control(gui::kUsageId), Qt::LeftButton);
    // One banner was written when the dialog opened and the second comes from the click. The gate
    // still holding afterwards proves that the answer came during the job and not after it.
    QTRY_COMPARE(logLines(*dialog_).count(bannerLines().first()), 2);
    QVERIFY(gate.holding());

    // In both cancelling rows the gate stays shut, so the cancel itself has to end a job whose
    // write is being held.
    if (how == "Cancel")
      QTest::mouseClick(window->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    else if (how == "Escape")
      QTest::keyClick(window, Qt::Key_Escape);
    else
      gate.open();
    QVERIFY(waitForJobs(*dialog_));
    QVERIFY(boxes_->boxes.empty());
    // A null result means that the window is gone and not merely hidden, as a hidden child would
    // still be found.
    QVERIFY(dialog_->findChild<QDialog*>("printing") == nullptr);
    QCOMPARE(dialog_->cursor().shape(), Qt::ArrowCursor);  // the normal cursor again
    // Comparing the whole list shows that the queue is opened once and that the job ends in
    // exactly one way, by finish or by cancel.
    QCOMPARE(spooler_.calls, (std::vector<std::string>{"kind Laser_1", "open Laser_1 | a.txt b.txt",
                                                       how.isEmpty() ? "finish" : "cancel"}));
    const QStringList lines = logLines(*dialog_);
    // The log repeats the names as they were typed, while the reference run below needs full
    // paths.
    QVERIFY(lines.contains("tavox -c80 -nl a.txt b.txt"));
    // A cancelled job has no complete document to compare, so these rows end here.
    if (!how.isEmpty()) {
      QCOMPARE(lines.last(), QStringLiteral("a.txt b.txt: not printed: the job was cancelled"));
      return;
    }
    // The expected bytes come from running the formatter directly with the same options and files.
    // The check that they are not empty keeps two empty documents from passing as equal.
    test::FormatterOutput expected =
        test::runFormatter({"tavox", "-c80", "-nl", files_->path() + "/a.txt", files_->path() + "/b.txt"});
    QVERIFY(!expected.document.empty());
    QVERIFY(spooler_.bytes == expected.document);
    // Each of the two short files starts its own page, hence 2 pages.
    QCOMPARE(lines.last(), QStringLiteral("a.txt b.txt: printed on Laser_1: 2 pages"));
    QVERIFY2(lines.at(lines.size() - 2).startsWith("Total "), qPrintable(lines.at(lines.size() - 2)));
  }

  // Any number of files prints: two thousand names, 64,889 characters, past
  // both the old cut at 12,799 and Qt's default field limit of 32,767,
  // reach the job whole.
  void aFieldOfTwoThousandNamesPrintsEveryFile() {
    // No format is clicked in this test, so the job is expected to run with -c120.
    std::vector<std::string> expectedArgs = {"tavox", "-c120"};
    QString names;
    // Each name has 28 characters besides its number: 2000 * 28 = 56,000, plus 6,890 digits and
    // 1,999 blanks, gives 64,889.
    for (int i = 0; i < 2000; ++i) {
      const std::string name = "file-with-a-longer-name-" + std::to_string(i) + ".txt";
      files_->write(name, "line " + std::to_string(i) + "\n", test::kPinnedTime);
      expectedArgs.push_back(files_->path() + "/" + name);
      if (i > 0) names += ' ';
      names += text(name);
    }
    field(*dialog_, gui::kFileNameId)->setText(names);
    QVERIFY(names.size() > 32767);
    // setText() silently cuts a text at the field's maximum length, so equal sizes show that
    // nothing was lost before the job started.
    QCOMPARE(field(*dialog_, gui::kFileNameId)->text().size(), names.size());
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));
    QVERIFY(boxes_->boxes.empty());
    test::FormatterOutput expected = test::runFormatter(expectedArgs);
    QVERIFY(spooler_.bytes == expected.document);
    const QStringList lines = logLines(*dialog_);
    // Each one-line file makes one page, so the total equals the number of files. The message
    // argument prints the actual line when the check fails.
    QVERIFY2(lines.at(lines.size() - 2).startsWith("Total 2000 page"), qPrintable(lines.at(lines.size() - 2)));
    QVERIFY2(lines.last().startsWith("file-with-a-longer-name-0.txt ") &&
                 lines.last().endsWith(": printed on Laser_1: 2000 pages"),
             qPrintable(lines.last()));
  }

  // Exit while a job is being sent: the dialog goes at once, the job's
  // window stays, and the dialog ends when the job has gone out whole.
  void exitWhilePrintingLetsTheJobFinish() {
    WriteGate gate;
    gate.close();
    dialog_.reset();
    dialog_ = openDialog(servicesFor(spooler_, twoPrinters(), "localhost:631", &gate), printer_, boxes_.get());
    // The spy has to exist before Exit is clicked, or an early finished signal would go uncounted.
    QSignalSpy ended(dialog_.get(), &QDialog::finished);
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    // Exit must arrive while a write is held; clicked sooner, it might meet a dialog with no job
    // under way.
    QTRY_VERIFY(gate.holding());
    QTest::mouseClick(dialog_->control(gui::kExitId), Qt::LeftButton);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(dialog_->findChild<QDialog*>("printing")->isVisible());
    // Hidden but not finished is the state under test: the signal may come only after the gate
    // opens and the job has ended.
    QCOMPARE(ended.count(), 0);
    gate.open();
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!dialog_->printing());
    // Equality with a direct formatter run shows that leaving the dialog did not shorten the
    // document.
    QVERIFY(spooler_.bytes == test::runFormatter({"tavox", "-c120", files_->path() + "/a.txt"}).document);
  }

  // A wrong option text is refused before any job: the option named in a
  // box over the dialog and in the log's last line; the spooler is not asked.
  void wrongOptionsAreNamedAndNoJobIsOpened_data() {
    // The problem text has no final dot and no introduction, because the box and the log each put
    // their own words around it. In the last two rows one option is fine and only the wrong one is
    // named.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no dash") << "nl" << R"("nl" is not an option: options begin with "-")";
    QTest::newRow("a format as option") << "-y1 -k" << R"("-y1" is a format, not an option: choose the format on its own)";
    QTest::newRow("not understood") << "-nl -zz" << "option not understood: -zz";
  }
  void wrongOptionsAreNamedAndNoJobIsOpened() {
    QFETCH(QString, options);
    QFETCH(QString, problem);
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::keyClicks(field(*dialog_, gui::kOptionId), options);
    // Preview has to refuse the same texts as Print, and its log line also says "not printed".
    // Clearing the boxes on each pass makes the count of one hold for each command separately.
    for (const int command : {gui::kPrintId, gui::kPreviewId}) {
      boxes_->boxes.clear();
      QTest::mouseClick(dialog_->control(command), Qt::LeftButton);
      QVERIFY(waitForJobs(*dialog_));
      QCOMPARE(boxes_->boxes.size(), std::size_t(1));
      QCOMPARE(text(boxes_->boxes[0].text), "The option field: " + problem + ".");
      QVERIFY(boxes_->boxes[0].ownedByDialog);
      QCOMPARE(logLines(*dialog_).last(), "a.txt: not printed: the option field: " + problem);
    }
    // Checked after both commands: not even the "kind" call that begins a normal job was made.
    QVERIFY(spooler_.calls.empty());
    QVERIFY(dialog_->findChildren<gui::PreviewWindow*>().isEmpty());
  }

  // The failure of the spooler reaches the user in a box that words it, the
  // log's last line says it again, and the
  // cursor comes back.
  void printerThatCannotBeOpenedIsReportedInWords() {
    // The flag is set on the spooler the open dialog already uses, so the next job meets the
    // failure without a new dialog.
    spooler_.failOpen = true;
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));
    // Comparing the whole list also proves that the failure is shown once and not repeated in a
    // second box.
    QCOMPARE(boxes_->texts(), (std::vector<std::string>{"The queue Laser_1 could not be opened: text for 1801"}));
    QCOMPARE(logLines(*dialog_).last(), QStringLiteral("a.txt: not printed: The queue Laser_1 could not be opened: text for 1801"));
    // Null means that no override is left on the application's cursor stack.
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void usageWritesTheBannerAgain_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("Alt+U") << "Alt+U";
    QTest::newRow("Space on the focused button") << "Space";
  }
  void usageWritesTheBannerAgain() {
    QFETCH(QString, how);
    QWidget* usage = dialog_->control(gui::kUsageId);
    if (how == "click") {
      QTest::mouseClick(usage, Qt::LeftButton);
    } else if (how == "Alt+U") {
      // The shortcut goes to the dialog and not to the button, so the mnemonic itself is tested.
      QTest::keyClick(dialog_.get(), Qt::Key_U, Qt::AltModifier);
    } else {
      usage->setFocus();
      QTest::keyClick(usage, Qt::Key_Space);
    }
    // The new banner is added below the one from the opening, and nothing else may be in the log.
    // The check is retried because a mnemonic's press takes a moment.
    QTRY_COMPARE(logLines(*dialog_), bannerLines() + bannerLines());
  }

  // Select File: the chosen files' directory becomes the job directory and
  // the group's caption, their names the field's text; cancel changes
  // nothing.
  void selectFileFillsTheFieldAndTheDirectory_data() {
    // Blanks separate names in the field, so the blank inside "my notes.txt" is expected back as
    // "?". In the file dialog the quotes hold such a name together and part several names.
    QTest::addColumn<QString>("subdirectory");
    QTest::addColumn<QStringList>("create");
    QTest::addColumn<QString>("typed");  // into the file dialog's name field
    QTest::addColumn<QString>("names");  // "" for a cancel
    QTest::newRow("one file") << "docs" << QStringList{"a.txt"} << "a.txt" << "a.txt";
    QTest::newRow("two files") << "docs" << QStringList{"a.txt", "b.txt"} << "\"a.txt\" \"b.txt\"" << "a.txt b.txt";
    QTest::newRow("a name with a blank") << "docs" << QStringList{"my notes.txt"} << "\"my notes.txt\""
                                         << "my?notes.txt";
    QTest::newRow("a directory with an ampersand") << "R&D" << QStringList{"plan.txt"} << "plan.txt" << "plan.txt";
    QTest::newRow("cancel") << "docs" << QStringList{"a.txt"} << "" << "";
  }
  void selectFileFillsTheFieldAndTheDirectory() {
    QFETCH(QString, subdirectory);
    QFETCH(QStringList, create);
    QFETCH(QString, typed);
    QFETCH(QString, names);
    const QString directory = text(files_->path()) + "/" + subdirectory;
    QVERIFY(QDir().mkpath(directory));
    for (const QString& name : create) {
      // Opening for writing is enough to create an empty file, which is closed when `file` goes
      // out of scope.
      QFile file(directory + "/" + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The old text gives both outcomes something to show: a choice has to replace it, a cancel has
    // to keep it.
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "old.txt");
    const QString titleBefore = groupTitle(*dialog_);

    // The chooser opens in the job directory; the user goes to the
    // subdirectory and names the files, or cancels.
    WhenModal<QFileDialog> answer([&](QFileDialog* chooser) {
      QCOMPARE(QDir(chooser->directory()).absolutePath(), text(files_->path()));
      auto* nameField = chooser->findChild<QLineEdit*>("fileNameEdit");
      // A missing name field also ends in Escape, so the modal dialog cannot stay open and block
      // the test; the checks after the click then fail.
      if (names.isEmpty() || nameField == nullptr) {
        QTest::keyClick(chooser, Qt::Key_Escape);
        return;
      }
      // The directory is changed before the name field is cleared and filled, so the names typed
      // are looked up in the new directory.
      chooser->setDirectory(directory);
      QTest::mouseClick(nameField, Qt::LeftButton);  // the names go where the user types them
      nameField->clear();
      QTest::keyClicks(nameField, typed);
      // The completer may offer names meanwhile; the user dismisses it and
      // presses Open.
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      auto* buttons = chooser->findChild<QDialogButtonBox*>("buttonBox");
      QVERIFY(buttons != nullptr);
      QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
      QVERIFY2(!chooser->isVisible(), "the file dialog did not take the names");
    });
    QTest::mouseClick(dialog_->control(gui::kSelectFileId), Qt::LeftButton);
    // The click returns only after the modal dialog has closed, so no retry is needed here.
    QVERIFY(answer.seen());
    if (names.isEmpty()) {
      QCOMPARE(field(*dialog_, gui::kFileNameId)->text(), QStringLiteral("old.txt"));
      QCOMPARE(groupTitle(*dialog_), titleBefore);
      QCOMPARE(text(dialog_->jobDirectory()), text(files_->path()));
    } else {
      QCOMPARE(field(*dialog_, gui::kFileNameId)->text(), names);
      QCOMPARE(text(dialog_->jobDirectory()), directory);
      // A group box takes a single "&" as a mnemonic mark, so the directory R&D needs the title
      // R&&D to show correctly. The tip below carries the path unchanged.
      QCOMPARE(groupTitle(*dialog_), QString(directory).replace("&", "&&"));
      QCOMPARE(dialog_->control(gui::kFileNameGroupId)->toolTip(), directory);
    }
  }

  // The chooser lists the printers with the current one selected; OK makes
  // the selected one current, Cancel changes nothing; the label follows.
  void selectChoosesThePrinter_data() {
    // Two ways of accepting lead to the same label, so the keyboard and the mouse must choose
    // alike.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("label");
    QTest::newRow("Down and Enter") << "Down Enter" << "Office (Office Model 2) on socket://office:9100";
    QTest::newRow("click and OK") << "click and OK" << "Office (Office Model 2) on socket://office:9100";
    QTest::newRow("Cancel") << "Cancel" << "Laser_1 (Generic PostScript) on ipp://laser/ipp/print";
  }
  void selectChoosesThePrinter() {
    QFETCH(QString, answer);
    QFETCH(QString, label);
    QCOMPARE(printerLabelText(*dialog_), QStringLiteral("Laser_1 (Generic PostScript) on ipp://laser/ipp/print"));
    WhenModal<gui::PrinterChooser> chooser([&](gui::PrinterChooser* window) {
      auto* list = window->findChild<QTreeWidget*>("printers");
      QCOMPARE(list->topLevelItemCount(), 2);
      QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Laser_1 (default)"));
      QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("socket://office:9100"));
      // Row 0 is selected because it is the printer the dialog was opened with, so one Down
      // reaches Office.
      QVERIFY(list->topLevelItem(0)->isSelected());
      QCOMPARE(window->windowTitle(), QStringLiteral("Tavox Ver4.06"));
      auto* buttons = window->findChild<QDialogButtonBox*>();
      if (answer == "Down Enter") {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
      } else if (answer == "click and OK") {
        // visualItemRect() gives viewport coordinates, so the click must go to the viewport and
        // not to the tree widget.
        QRect row = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
      } else {
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
      }
    });
    QTest::mouseClick(dialog_->control(gui::kSelectPrinterId), Qt::LeftButton);
    QVERIFY(chooser.seen());
    QCOMPARE(printerLabelText(*dialog_), label);

    // The next job opens the printer the label shows.
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));
    // The text before the label's first blank is the queue name, "Office" for example. This works
    // only while the queue names in twoPrinters() have no blanks.
    QCOMPARE(spooler_.calls.at(0), "kind " + label.section(' ', 0, 0).toStdString());
  }

  void chooserWithoutPrintersSaysSoAndChoosesNothing() {
    dialog_.reset();
    // Only the list of printers is empty; the dialog still opens with Laser_1, which is why the
    // label has to be unchanged at the end.
    startIn(files_->path(), {});
    WhenModal<gui::PrinterChooser> chooser([](gui::PrinterChooser* window) {
      QCOMPARE(window->findChild<QLabel*>("heading")->text(),
               QStringLiteral("The CUPS server localhost:631 knows no printer."));
      QVERIFY(!window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
      QTest::keyClick(window, Qt::Key_Escape);
    });
    QTest::keyClick(dialog_.get(), Qt::Key_S, Qt::AltModifier);
    // The mnemonic presses the button after a short delay, so the chooser may not have appeared
    // when keyClick() returns.
    QTRY_VERIFY(chooser.seen());
    QCOMPARE(printerLabelText(*dialog_), QStringLiteral("Laser_1 (Generic PostScript) on ipp://laser/ipp/print"));
  }

  // The function that shows the boxes on the desktop: title, text, icon,
  // owner, and the normal cursor over a job's wait cursor.
  void messageBoxesShowTitleTextAndIcon_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("waiting");
    QTest::newRow("error box") << true << false;
    QTest::newRow("plain box during a job") << false << true;
  }
  void messageBoxesShowTitleTextAndIcon() {
    QFETCH(bool, error);
    QFETCH(bool, waiting);
    gui::QtMessageBoxes boxes([this] { return dialog_.get(); });
    // Override cursors form a stack. The test pushes the wait cursor as a job would, the box has
    // to put an arrow above it and take it off again, and the test then removes its own.
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    bool answered = false;
    WhenModal<QMessageBox> box([&](QMessageBox* window) {
      QCOMPARE(window->windowTitle(), QStringLiteral("Tavox Ver4.06"));
      // The markup has to appear letter by letter, which the plain text format checked below makes
      // sure of.
      QCOMPARE(window->text(), QStringLiteral("<b>not bold</b> & more"));
      QCOMPARE(window->icon(), error ? QMessageBox::Critical : QMessageBox::NoIcon);
      QCOMPARE(window->parentWidget(), dialog_.get());
      QCOMPARE(window->textFormat(), Qt::PlainText);
      if (waiting) QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
      // Set only after the checks above, since a failed one leaves the lambda early. seen()
      // reports the box, this flag that its checks were passed.
      answered = true;
      QTest::mouseClick(window->button(QMessageBox::Ok), Qt::LeftButton);
    });
    boxes.show(MessageBoxRequest{"<b>not bold</b> & more", caption(), error ? BoxIcon::error : BoxIcon::none});
    QVERIFY(box.seen());
    QVERIFY(answered);
    if (waiting) {
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      QApplication::restoreOverrideCursor();
    }
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }
};

// Makes the class known to the GUI test program under the name "commands".
TAVOX_REGISTER_GUI_TEST("commands", DialogCommandsTest);

}  // namespace tavox::guitest

#include "dialog_commands_test.moc"
