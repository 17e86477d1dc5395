// The dialog's row of job options: filled from what the chosen queue
// offers, read into the job's IPP attributes, a page list that is none
// refused before a job, and the values remembered per printer.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "frontend/printer_destination.h"
#include "frontend/qt/job_option_row.h"
#include "frontend_support.h"
#include "gui_test_support.h"
#include "support/test_support.h"

namespace tavox::guitest {

namespace {

// Gives the entries in the order shown, so a comparison with it checks their wording, their number
// and their order at once.
QStringList items(const QComboBox* box) {
  QStringList shown;
  for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
  return shown;
}

// Two queues: a duplex office printer and a plain one.
const QueueOffers kOffice{99,   {"one-sided", "two-sided-long-edge", "two-sided-short-edge"},
                          {"1", "2", "4"}, {"iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a3_297x420mm"},
                          "iso_a4_210x297mm", true, true};
// The least a queue can offer here: one copy, one value for sides, and no number-up values. The
// first test expects copies, number-up and pages to be disabled for it.
const QueueOffers kPlain{1, {"one-sided"}, {}, {"na_letter_8.5x11in"}, "na_letter_8.5x11in", false, false};

}  // namespace

// Each slot opens a real dialog whose queue offers come from the two constants above, and reads
// the resulting job back from the recording spooler.
class DialogJobOptionsTest : public QObject {
  Q_OBJECT

 private:
  // New for each slot but shared by the dialogs opened within one, which is how a later dialog
  // finds what an earlier one stored.
  std::unique_ptr<TemporarySettings> settings_;
  test::RecordingSpooler spooler_;
  test::BoxRecorder boxes_;
  test::TempDir files_;
  QString previousDirectory_;
  std::vector<std::string> asked_;  // the queues whose offers were asked for

  gui::DialogServices services() {
    gui::DialogServices services = servicesFor(spooler_, {{"office", "", "", true, "ready"}, {"plain", "", "", false, "ready"}});
    // Notes the queue before answering, so a test can tell which queues were asked about and how
    // often. Every name but "office" gets the plain offers.
    services.offers = [this](const std::string& queue) {
      asked_.push_back(queue);
      return queue == "office" ? kOffice : kPlain;
    };
    return services;
  }
  // The caller owns the dialog. A second call in the same slot opens another one over the same
  // settings, spooler and box recorder.
  std::unique_ptr<gui::MainDialog> start(const std::string& queue) {
    return openDialog(services(), PrinterDestination{queue, "", ""}, &boxes_);
  }
  static gui::JobOptionRow* row(const gui::MainDialog& dialog) { return dialog.findChild<gui::JobOptionRow*>(); }

 private Q_SLOTS:
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    spooler_ = {};
    // Must follow the reset above, which would overwrite it. The attributes test then expects the
    // document as PDF.
    spooler_.raw = false;
    asked_.clear();
    std::string lines;
    // At 100 lines to a page, 250 lines fill two pages and half of a third, hence the "3 pages"
    // expected in the log.
    for (int i = 1; i <= 250; ++i) lines += "line " + std::to_string(i) + "\n";
    files_.write("a.txt", lines, test::kPinnedTime);  // three pages of 120x100
    previousDirectory_ = QDir::currentPath();
    // The tests enter the bare name a.txt, so the directory has to be set before a dialog opens.
    QVERIFY(QDir::setCurrent(text(files_.path())));
  }
  // The dialogs are local to the slots and already gone here, so none outlives the settings it
  // uses.
  void cleanup() {
    QDir::setCurrent(previousDirectory_);
    settings_.reset();
  }

  void controlsOfferWhatTheQueueOffers() {
    auto dialog = start("office");
    // Opening the dialog asks once, for the current queue alone, though the list holds two.
    QCOMPARE(asked_, std::vector<std::string>{"office"});
    gui::JobOptionRow* options = row(*dialog);
    QCOMPARE(options->copies()->maximum(), 99);
    QVERIFY(options->copies()->isEnabled());
    // The row puts its own "Printer default" ahead of the queue's values, so three offered values
    // make four entries.
    QCOMPARE(items(options->sides()),
             QStringList({"Printer default", "One-sided", "Two-sided, long edge", "Two-sided, short edge"}));
    QCOMPARE(items(options->numberUp()), QStringList({"Printer default", "1", "2", "4"}));
    QCOMPARE(items(options->paper()), QStringList({"Printer default (A4)", "A4", "Letter", "A3"}));
    QVERIFY(options->pages()->isEnabled());
    QVERIFY(!options->collate()->isEnabled());  // one copy: nothing to collate
    // Going from one copy to two has to enable collate at once, without reopening the dialog.
    options->copies()->setValue(2);
    QVERIFY(options->collate()->isEnabled());

    auto plain = start("plain");
    options = row(*plain);
    QVERIFY(!options->copies()->isEnabled());
    QCOMPARE(items(options->sides()), QStringList({"Printer default", "One-sided"}));
    // With no number-up values only the default entry is left, and the control is disabled as
    // there is nothing to choose.
    QCOMPARE(items(options->numberUp()), QStringList({"Printer default"}));
    QVERIFY(!options->numberUp()->isEnabled());
    QCOMPARE(items(options->paper()), QStringList({"Printer default (Letter)", "Letter"}));
    QVERIFY(!options->pages()->isEnabled());
  }

  // Left at their defaults, the job asks for nothing; set, each becomes
  // its IPP attribute, and the PDF is made on the paper chosen.
  void optionsReachTheSpoolerAsAttributes() {
    auto dialog = start("office");
    qobject_cast<QLineEdit*>(dialog->control(gui::kFileNameId))->setText(QStringLiteral("a.txt"));
    QTest::mouseClick(dialog->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog));
    QVERIFY(spooler_.attributes.empty());

    gui::JobOptionRow* options = row(*dialog);
    // Copies go first: collate is only enabled above one copy.
    options->copies()->setValue(2);
    options->collate()->setChecked(false);
    // Looked up by the IPP keyword kept as the entry's data, not by the shown text. A missing
    // keyword gives -1, which selects nothing.
    options->sides()->setCurrentIndex(options->sides()->findData(QStringLiteral("two-sided-short-edge")));
    options->pages()->setText(QStringLiteral("2-3"));
    options->numberUp()->setCurrentIndex(options->numberUp()->findData(QStringLiteral("2")));
    options->paper()->setCurrentIndex(options->paper()->findData(QStringLiteral("iso_a3_297x420mm")));
    QTest::mouseClick(dialog->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog));
    QVERIFY(boxes_.boxes.empty());
    // The vectors are compared whole, so the order counts too. The unticked collate box becomes
    // the uncollated-copies value.
    const std::vector<JobAttribute> expected = {{"copies", "2"},
                                                {"multiple-document-handling", "separate-documents-uncollated-copies"},
                                                {"sides", "two-sided-short-edge"},
                                                {"page-ranges", "2-3"},
                                                {"number-up", "2"},
                                                {"media", "iso_a3_297x420mm"}};
    QCOMPARE(spooler_.attributes, expected);
    QCOMPARE(spooler_.format, DocumentFormat::pdf);
    // Still 3 pages although the job asks for pages 2-3, two to a sheet: the count is of the whole
    // document, and the selection goes along as attributes.
    QCOMPARE(logLines(*dialog).last(), QStringLiteral("a.txt: printed on office: 3 pages"));
  }

  void pagesThatNameNoPagesAreRefusedBeforeAJob() {
    auto dialog = start("office");
    qobject_cast<QLineEdit*>(dialog->control(gui::kFileNameId))->setText(QStringLiteral("a.txt"));
    // A range that runs backwards: it starts at 4 and ends at 2, so it holds no page.
    row(*dialog)->pages()->setText(QStringLiteral("4-2"));
    QTest::mouseClick(dialog->control(gui::kPrintId), Qt::LeftButton);
    const std::string problem = "\"4-2\" as the pages, which names no pages (say 1-4,7)";
    QCOMPARE(boxes_.texts(), std::vector<std::string>{"The printer options: " + problem + "."});
    QCOMPARE(logLines(*dialog).last(), text("a.txt: not printed: the printer options: " + problem));
    // No call at all was recorded, so the refusal comes before the spooler is used.
    QVERIFY(spooler_.calls.empty());
  }

  // Each printer keeps the options last printed with (or left with at
  // Exit), and gets them back when it is chosen again or the dialog starts.
  void optionsAreRememberedPerPrinter() {
    {
      // The inner scope destroys this dialog before the next one starts, so the values can only
      // come back through the settings.
      auto dialog = start("office");
      gui::JobOptionRow* options = row(*dialog);
      options->copies()->setValue(3);
      options->sides()->setCurrentIndex(options->sides()->findData(QStringLiteral("two-sided-long-edge")));
      options->pages()->setText(QStringLiteral("1-2"));
      // Nothing is printed here; leaving by Exit alone has to store the options.
      QTest::mouseClick(dialog->control(gui::kExitId), Qt::LeftButton);
    }
    {
      auto dialog = start("plain");
      QCOMPARE(row(*dialog)->copies()->value(), 1);  // another printer: its own, none yet
      QCOMPARE(row(*dialog)->sides()->currentIndex(), 0);
      QTest::mouseClick(dialog->control(gui::kExitId), Qt::LeftButton);
    }
    auto dialog = start("office");
    gui::JobOptionRow* options = row(*dialog);
    QCOMPARE(options->copies()->value(), 3);
    // Compares the stored keyword rather than the index, which depends on what the queue offers.
    QCOMPARE(options->sides()->currentData().toString(), QStringLiteral("two-sided-long-edge"));
    QCOMPARE(options->pages()->text(), QStringLiteral("1-2"));
    QVERIFY(settings_->fileText().contains("[Printers]"));
  }
};

TAVOX_REGISTER_GUI_TEST("options", DialogJobOptionsTest);

}  // namespace tavox::guitest

#include "dialog_job_options_test.moc"
