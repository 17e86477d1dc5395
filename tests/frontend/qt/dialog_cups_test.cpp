// The dialog against a real CUPS spooler: a private cupsd on loopback with
// raw queues whose backend keeps the bytes it receives. The printer is
// chosen in the chooser, the job printed with the Print button.
#include <cups/cups.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "cups_server.h"
#include "printed_pages.h"
#include "frontend/printer_destination.h"
#include "frontend/qt/job_option_row.h"
#include "frontend/qt/printer_chooser.h"
#include "frontend/failure_words.h"
#include "frontend/spool/cups_spooler.h"
#include "frontend_support.h"
#include "gui_test_support.h"
#include "support/test_support.h"

namespace tavox::guitest {

using gui::MainDialog;
using test::cupsServer;

namespace {

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + " (with parentheses) and \\ back\n";
  return text;
}

QLineEdit* field(const MainDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.control(id)); }

}  // namespace

class DialogCupsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporarySettings> settings_;
  std::unique_ptr<test::TempDir> files_;
  std::unique_ptr<test::BoxRecorder> boxes_;
  std::unique_ptr<CupsSpooler> spooler_;
  PrinterDestination printer_;  // the printer each dialog opens with
  std::unique_ptr<MainDialog> dialog_;
  QString previousDirectory_;

  gui::DialogServices services(WriteGate* gate = nullptr) {
    gui::DialogServices s = gui::DialogServices::cups();
    s.makeSpooler = [this, gate] { return std::make_unique<WatchedSpooler>(*spooler_, gate); };
    return s;
  }

 private Q_SLOTS:
  void initTestCase() {
    if (::geteuid() != 0) QSKIP("the private cupsd runs its backend as root: run as root (CI does)");
    QVERIFY2(cupsServer().start(), cupsServer().why().c_str());
  }
  void cleanupTestCase() { cupsServer().stop(); }

  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    files_ = std::make_unique<test::TempDir>();
    boxes_ = std::make_unique<test::BoxRecorder>();
    spooler_ = std::make_unique<CupsSpooler>();
    previousDirectory_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(text(files_->path())));
  }
  void cleanup() {
    dialog_.reset();
    spooler_.reset();
    boxes_.reset();
    QDir::setCurrent(previousDirectory_);
    printer_ = {};
    files_.reset();
    settings_.reset();
  }

  // The default queue at the start, the other one chosen in the chooser,
  // and the job arrives there as the command line's document.
  void printArrivesOnThePrinterChosenInTheChooser() {
    const std::string first = "gui_default", chosen = "gui_chosen";
    QVERIFY2(!cupsServer().addCopyQueue(first).empty(), cupsServer().why().c_str());
    const std::string received = cupsServer().addCopyQueue(chosen);
    QVERIFY2(!received.empty(), cupsServer().why().c_str());
    QVERIFY2(cupsServer().makeDefault(first), cupsServer().why().c_str());
    files_->write("a.txt", numbered(300), test::kPinnedTime);
    files_->write("b.txt", "second file\r\n\tindented\fafter a form feed\n", test::kPinnedTime);

    printer_ = cupsDefaultDestination();  // as the program does before the dialog
    dialog_ = openDialog(services(), printer_, boxes_.get());
    auto* label = qobject_cast<QLabel*>(dialog_->control(gui::kPrinterLabelId));
    QVERIFY2(label->toolTip().startsWith("gui_default ("), qPrintable(label->toolTip()));

    WhenModal<gui::PrinterChooser> chooser([&](gui::PrinterChooser* window) {
      auto* list = window->findChild<QTreeWidget*>("printers");
      QTreeWidgetItem* target = nullptr;
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0) == "gui_default (default)") QVERIFY(item->isSelected());
        if (item->text(0) == "gui_chosen") target = item;
      }
      QVERIFY(target != nullptr);
      QCOMPARE(target->text(2), text("copy:" + received));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(target).center());
      QTest::mouseClick(window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(dialog_->control(gui::kSelectPrinterId), Qt::LeftButton);
    QVERIFY(chooser.seen());
    // The name and what the printer does, as the server says.
    QCOMPARE(label->text(), QStringLiteral("gui_chosen: ready"));
    QVERIFY2(label->toolTip().startsWith("gui_chosen ("), qPrintable(label->toolTip()));

    QTest::mouseClick(dialog_->control(1010), Qt::LeftButton);
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt b.txt");
    QTest::keyClicks(field(*dialog_, gui::kOptionId), "-nl");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));

    QVERIFY2(boxes_->boxes.empty(), boxes_->boxes.empty() ? "" : boxes_->boxes[0].text.c_str());
    QVERIFY(spooler_->jobId() > 0);
    QVERIFY2(spooler_->finished(), spooler_->finishError().c_str());
    const QStringList job = logLines(*dialog_).mid(bannerLines().size());
    QVERIFY(!job.isEmpty());
    QCOMPARE(job.first(), QStringLiteral("tavox -c80 -nl a.txt b.txt"));
    QCOMPARE(job.last(), "a.txt b.txt: printed on gui_chosen: 6 pages, job " + QString::number(spooler_->jobId()));
    QCOMPARE(job.at(job.size() - 2), QStringLiteral("Total 6 page."));

    test::ReceivedJob done;
    QVERIFY2(cupsServer().waitForJob(chosen, spooler_->jobId(), done), cupsServer().errorLog().c_str());
    QCOMPARE(done.state, int(IPP_JSTATE_COMPLETED));
    QCOMPARE(done.title, std::string("a.txt b.txt"));
    test::CommandResult expected =
        test::runCommand({"env", "-C", files_->path(), TAVOX_BINARY, "-c80", "-nl", "a.txt", "b.txt"});
    QCOMPARE(expected.status, 0);
    const std::string actual = test::readFile(received);
    QCOMPARE(actual.size(), expected.out.size());
    QVERIFY2(actual == expected.out, "the received document differs from tavox -c80 -nl a.txt b.txt");
    QVERIFY(cupsServer().jobs(first).empty());
  }

  // A format typed as an option is refused before a job is made: named in
  // its box and the log, and the server sees no job.
  void formatTypedAsAnOptionIsRefusedBeforeAnyJob() {
    const std::string queue = "gui_banner";
    QVERIFY2(!cupsServer().addCopyQueue(queue).empty(), cupsServer().why().c_str());
    files_->write("a.txt", "text\n");
    printer_ = PrinterDestination{queue, "", ""};
    dialog_ = openDialog(services(), printer_, boxes_.get());
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::keyClicks(field(*dialog_, gui::kOptionId), "-c100");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));

    const std::string problem = "\"-c100\" is a format, not an option: choose the format on its own";
    QCOMPARE(boxes_->texts(), std::vector<std::string>{"The option field: " + problem + "."});
    QCOMPARE(logLines(*dialog_), bannerLines() + QStringList{text("a.txt: not printed: the option field: " + problem)});
    QCOMPARE(spooler_->jobId(), 0);
    QVERIFY(cupsServer().jobs(queue).empty());
  }


  // Cancel in the job's window while the document is on its way: the job
  // is cancelled on the server, and the log says so.
  void cancelInTheJobsWindowCancelsTheJobOnTheServer() {
    const std::string queue = "gui_cancel";
    const std::string received = cupsServer().addCopyQueue(queue);
    QVERIFY2(!received.empty(), cupsServer().why().c_str());
    files_->write("a.txt", numbered(300), test::kPinnedTime);
    printer_ = PrinterDestination{queue, "", ""};
    WriteGate gate;
    gate.close();
    dialog_ = openDialog(services(&gate), printer_, boxes_.get());
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(gate.holding(), 20000);
    auto* window = dialog_->findChild<QDialog*>("printing");
    QVERIFY(window != nullptr);
    QTest::mouseClick(window->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));
    QVERIFY2(boxes_->boxes.empty(), boxes_->boxes.empty() ? "" : boxes_->boxes[0].text.c_str());
    QCOMPARE(logLines(*dialog_).last(), QStringLiteral("a.txt: not printed: the job was cancelled"));
    QVERIFY(spooler_->jobId() > 0);
    test::ReceivedJob done;
    QVERIFY2(cupsServer().waitForJob(queue, spooler_->jobId(), done), cupsServer().errorLog().c_str());
    QCOMPARE(done.state, int(IPP_JSTATE_CANCELED));
    QVERIFY(test::readFile(received).empty());
  }

  // The log ends each job with what became of it: printed, queued (held on
  // the server when the wait ended, its state said) or failed (the backend
  // could not write; the queue aborts such jobs). The same words as
  // tavox-print's, from the same job.
  void logSaysPrintedQueuedOrFailed_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("printed") << "printed";
    QTest::newRow("queued") << "queued";
    QTest::newRow("failed") << "failed";
  }
  void logSaysPrintedQueuedOrFailed() {
    QFETCH(QString, kind);
    const std::string queue = "gui_end_" + kind.toStdString();
    const std::string received = cupsServer().addCopyQueue(queue);
    QVERIFY2(!received.empty(), cupsServer().why().c_str());
    if (kind == "queued") QVERIFY2(cupsServer().holdNewJobs(queue), cupsServer().why().c_str());
    if (kind == "failed") {
      QVERIFY(test::runCommand({"lpadmin", "-h", cupsServer().server(), "-p", queue, "-v", "copy:/nonexistent/x"})
                  .status == 0);
      QVERIFY2(cupsServer().setQueueOption(queue, "printer-error-policy=abort-job"), cupsServer().why().c_str());
    }
    spooler_ = std::make_unique<CupsSpooler>(CupsSpoolerOptions{std::chrono::seconds(2)});
    files_->write("a.txt", "text\n", test::kPinnedTime);
    printer_ = PrinterDestination{queue, "", ""};
    dialog_ = openDialog(services(), printer_, boxes_.get());
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_, 30000));
    const QString last = logLines(*dialog_).last();
    const QString job = QString::number(spooler_->jobId());
    if (kind == "printed") {
      QCOMPARE(last, "a.txt: printed on " + text(queue) + ": 1 page, job " + job);
      QVERIFY(boxes_->boxes.empty());
    } else if (kind == "queued") {
      QCOMPARE(last, "a.txt: sent to " + text(queue) + ": 1 page, job " + job + ", not printed yet: job " + job +
                         " on " + text(queue) + " is still held, not printed yet: job-hold-until-specified");
      QVERIFY(boxes_->boxes.empty());
      QVERIFY(test::runCommand({"cancel", "-h", cupsServer().server(), "-a", queue}).status == 0);
    } else {
      QVERIFY2(last.startsWith("a.txt: not printed: job " + job + " on " + text(queue) + " was aborted"),
               qPrintable(last));
      QCOMPARE(boxes_->texts().size(), std::size_t(1));  // and its box, as before
      QCOMPARE(text(boxes_->texts()[0]), last.mid(QStringLiteral("a.txt: not printed: ").size()));
    }
  }

  // The row of job options as a real queue fills it (a two-sided PDF
  // printer behind the private cupsd), and the options chosen there arrive
  // at the printer with the job.
  void jobOptionsComeFromTheQueueAndReachThePrinter() {
    const std::string queue = "gui_two_sided";
    const std::string keptDir =
        cupsServer().addDriverlessQueue(queue, "application/pdf", {"-2", "-c", TAVOX_IPP_ATTRIBUTES_COMMAND});
    QVERIFY2(!keptDir.empty(), cupsServer().why().c_str());
    std::string lines;
    for (int i = 1; i <= 250; ++i) lines += "line " + std::to_string(i) + "\n";
    files_->write("three.txt", lines, test::kPinnedTime);
    printer_ = PrinterDestination{queue, "", ""};
    dialog_ = openDialog(services(), printer_, boxes_.get());
    auto* options = dialog_->findChild<gui::JobOptionRow*>();
    QVERIFY(options != nullptr);
    QVERIFY(options->sides()->findData(QStringLiteral("two-sided-long-edge")) > 0);
    QVERIFY(options->copies()->maximum() > 1);
    QVERIFY2(options->paper()->itemText(0).startsWith("Printer default ("), qPrintable(options->paper()->itemText(0)));

    options->sides()->setCurrentIndex(options->sides()->findData(QStringLiteral("two-sided-long-edge")));
    options->copies()->setValue(2);
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "three.txt");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_, 60000));
    // The README's picture, the job done: TAVOX_DIALOG_SCREENSHOT=docs/dialog.png.
    const QString screenshot = qEnvironmentVariable("TAVOX_DIALOG_SCREENSHOT");
    if (!screenshot.isEmpty()) QVERIFY(dialog_->grab().save(screenshot, "PNG"));
    QVERIFY2(boxes_->boxes.empty(), boxes_->boxes.empty() ? "" : boxes_->boxes[0].text.c_str());
    QCOMPARE(logLines(*dialog_).last(),
             "three.txt: printed on " + text(queue) + ": 3 pages, job " + QString::number(spooler_->jobId()));
    test::ReceivedJob done;
    QVERIFY2(cupsServer().waitForJob(queue, spooler_->jobId(), done, 60000), cupsServer().errorLog().c_str());
    const std::vector<std::string> received = test::keptFiles(keptDir, ".pdf");
    QVERIFY2(received.size() == 1, cupsServer().errorLog().c_str());
    const std::string attributes = test::readFile(received[0] + ".attributes");
    QVERIFY2(attributes.find("IPP_SIDES=two-sided-long-edge") != std::string::npos, attributes.c_str());
    QVERIFY2(attributes.find("IPP_COPIES=2") != std::string::npos, attributes.c_str());
    QCOMPARE(test::pdfPages(received[0]), 3);
  }

  // A Japanese job from the dialog on driverless queues, whose printers
  // take only PDF or only PWG raster: it arrives with the formatter's page
  // count, and its pages carry the text.
  void japaneseJobArrivesOnDriverlessQueues_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("kept");  // the ending of what the printer keeps
    QTest::newRow("PDF printer") << "application/pdf" << ".pdf";
    QTest::newRow("PWG raster printer") << "image/pwg-raster" << ".pwg";
  }
  void japaneseJobArrivesOnDriverlessQueues() {
    QFETCH(QString, format);
    QFETCH(QString, kept);
    const std::string queue = kept == ".pdf" ? "gui_everywhere_pdf" : "gui_everywhere_pwg";
    const std::string keptDir = cupsServer().addDriverlessQueue(queue, format.toStdString());
    QVERIFY2(!keptDir.empty(), cupsServer().why().c_str());
    files_->write("ja.txt", test::japaneseLines(150), test::kPinnedTime);
    test::CommandResult formatted =
        test::runCommand({"env", "-C", files_->path(), TAVOX_BINARY, "-c80", "-utf8", "ja.txt"});
    QCOMPARE(formatted.err, std::string("ja.txt\t\t3 page\n"));

    printer_ = PrinterDestination{queue, "", ""};
    dialog_ = openDialog(services(), printer_, boxes_.get());
    QTest::mouseClick(dialog_->control(1010), Qt::LeftButton);
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "ja.txt");
    QTest::keyClicks(field(*dialog_, gui::kOptionId), "-utf8");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_, 60000));
    QVERIFY2(boxes_->boxes.empty(), boxes_->boxes.empty() ? "" : boxes_->boxes[0].text.c_str());
    QVERIFY(logLines(*dialog_).contains(QStringLiteral("ja.txt\t\t3 page")));
    // The printer has kept the document once CUPS has seen the job through.
    test::ReceivedJob done;
    QVERIFY2(cupsServer().waitForJob(queue, spooler_->jobId(), done, 60000), cupsServer().errorLog().c_str());
    QCOMPARE(done.state, int(IPP_JSTATE_COMPLETED));

    const std::vector<std::string> received = test::keptFiles(keptDir, kept.toStdString());
    QVERIFY2(received.size() == 1, cupsServer().errorLog().c_str());
    if (kept == ".pdf") {
      QCOMPARE(test::pdfPages(received[0]), 3);
      test::CommandResult text = test::runCommand({"pdftotext", "-layout", received[0], "-"});
      QVERIFY2(text.out.find("日本語漢字かなカタカナ文書印刷東京横浜") != std::string::npos, text.out.substr(0, 300).c_str());
      return;
    }
    std::string why;
    const std::vector<test::RasterPage> pages = test::decodePwg(test::readFile(received[0]), why);
    QVERIFY2(pages.size() == 3, why.c_str());
    // Lines of kanji ink a good part of the page; a missing font would not.
    for (const test::RasterPage& page : pages) QVERIFY2(page.ink > 0.005, qPrintable(QString::number(page.ink)));
    QVERIFY(pages[0].ink > 0.05);
  }

  // A server that is down (nothing listens on its port): Print says which
  // server and what to do, and starts no job; the chooser says the same.
  void serverThatIsDownIsNamedWithWhatToDo() {
    const std::string down = "localhost:" + std::to_string(test::freeLoopbackPort());
    // libcups keeps its server per thread: the dialog's from cupsSetServer,
    // the job's worker from the environment.
    const std::string previous = qEnvironmentVariable("CUPS_SERVER").toStdString();
    qputenv("CUPS_SERVER", QByteArray::fromStdString(down));
    cupsSetServer(down.c_str());
    files_->write("a.txt", "text\n");
    printer_ = PrinterDestination{"gui_default", "", ""};
    dialog_ = openDialog(services(), printer_, boxes_.get());
    const std::string words = "The print server at " + down +
                              " cannot be reached: CUPS is not running on this machine. Start it (as root: "
                              "service cups start), or name the print server to use in CUPS_SERVER.";
    QTest::keyClicks(field(*dialog_, gui::kFileNameId), "a.txt");
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));
    QTRY_COMPARE(boxes_->texts(), std::vector<std::string>{words});
    QCOMPARE(boxes_->boxes[0].icon, BoxIcon::error);
    QCOMPARE(spooler_->jobId(), 0);
    QCOMPARE(logLines(*dialog_), bannerLines() + QStringList{text("a.txt: not printed: " + words)});

    WhenModal<gui::PrinterChooser> chooser([&](gui::PrinterChooser* window) {
      QCOMPARE(window->findChild<QLabel*>("heading")->text(), text(words));
      QTest::keyClick(window, Qt::Key_Escape);
    });
    QTest::mouseClick(dialog_->control(gui::kSelectPrinterId), Qt::LeftButton);
    QVERIFY(chooser.seen());

    // Started with no printer, as the program starts when the server is
    // down: the log says why.
    dialog_.reset();
    printer_ = {};  // no default printer
    dialog_ = openDialog(services(), printer_, boxes_.get());
    QCOMPARE(logLines(*dialog_), QStringList{text(words)} + bannerLines());
    qputenv("CUPS_SERVER", QByteArray::fromStdString(previous));
    cupsSetServer(cupsServer().server().c_str());
  }

  void serverWordsSayWhereToLook_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("local");
    QTest::newRow("loopback name") << "localhost:631" << true;
    QTest::newRow("loopback address") << "127.0.0.1:8631" << true;
    QTest::newRow("the local socket") << "/run/cups/cups.sock" << true;
    QTest::newRow("another machine") << "printhost.example:631" << false;
  }
  void serverWordsSayWhereToLook() {
    QFETCH(QString, server);
    QFETCH(bool, local);
    const QString words = text(unreachableServerAdvice(server.toStdString()));
    QVERIFY(words.startsWith("The print server at " + server + " cannot be reached"));
    QCOMPARE(words.contains("CUPS is not running on this machine"), local);
    QCOMPARE(words.contains("Check that CUPS is running there"), !local);
    QVERIFY(words.contains("CUPS_SERVER"));
  }
};

TAVOX_REGISTER_GUI_TEST("cups", DialogCupsTest);

}  // namespace tavox::guitest

#include "dialog_cups_test.moc"
