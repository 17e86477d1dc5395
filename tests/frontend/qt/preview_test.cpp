// The preview as a user meets it: Preview in the dialog opens a window on
// the first page of the job that Print would send, with pages that are the
// renderer's; pages turn, zoom and fit to width change the scale, Save as
// PDF writes the PDF whole or not at all, and Cancel or closing stop a long
// render at any time. The first pages of a long job appear before the rest
// is rendered (the time it takes is written to the log, not checked).
#include <QDialogButtonBox>
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <csignal>
#include <fstream>

#include "frontend/printer_destination.h"
#include "pdf/pdf.h"
#include "frontend/qt/preview_job.h"
#include "frontend/qt/preview_render.h"
#include "frontend/qt/preview_window.h"
#include "frontend/qt/quit_on_signal.h"
#include "frontend_support.h"
#include "gui_test_support.h"
#include "support/test_support.h"

namespace tavox::guitest {

using gui::MainDialog;
using gui::PreviewWindow;

namespace {

QLineEdit* field(const MainDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.control(id)); }

// Lines of text: `lines` numbered lines, a Japanese word in every tenth.
std::string numberedText(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += "line " + std::to_string(i);
    if (i % 10 == 0) text += " 日本語の行";
    text += '\n';
  }
  return text;
}

// A page of the PDF as paper: on white.
QImage renderedPage(const QString& pdf, int page, QSize size) {
  QPdfDocument document;
  if (document.load(pdf) != QPdfDocument::Error::None) return {};
  QImage paper(size, QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  painter.drawImage(0, 0, document.render(page, size));
  return paper;
}

int pdfPages(const QString& pdf) {
  QPdfDocument document;
  return document.load(pdf) == QPdfDocument::Error::None ? document.pageCount() : -1;
}

// Dark pixels: the page carries text.
int inkIn(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (qGray(image.pixel(x, y)) < 128) ++ink;
  return ink;
}

// The page count the formatter reports for a job: the number of its last
// message ("name<TAB><TAB>N page").
int formatterPages(const std::vector<std::string>& args) {
  const std::string messages = test::runFormatter(args).messages;
  const std::size_t end = messages.rfind(" page");
  if (end == std::string::npos) return -1;
  std::size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(messages[start - 1]))) --start;
  return std::atoi(messages.c_str() + start);
}

std::string fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TemporarySettings> settings_;
  std::unique_ptr<test::TempDir> files_;
  test::RecordingSpooler spooler_;
  std::unique_ptr<test::BoxRecorder> boxes_;
  PrinterDestination printer_;  // the printer each dialog opens with
  std::unique_ptr<MainDialog> dialog_;
  QString previousDirectory_;
  QByteArray previousTmp_;
  bool hadTmp_ = false;

  // Preview of the typed names with the format and options, as a user
  // gives them; the window once open.
  QPointer<PreviewWindow> preview(const QString& names, int format = 1010, const QString& options = "") {
    QTest::mouseClick(dialog_->control(format), Qt::LeftButton);
    field(*dialog_, gui::kFileNameId)->setText(names);
    field(*dialog_, gui::kOptionId)->setText(options);
    QTest::keyClick(dialog_.get(), Qt::Key_V, Qt::AltModifier);
    QPointer<PreviewWindow> window;
    const bool opened = QTest::qWaitFor([&] {
      window = dialog_->findChild<PreviewWindow*>();
      return window != nullptr;
    });
    if (!opened) qWarning("no preview window opened");
    return window;
  }
  std::string path(const std::string& name) const { return files_->path() + "/" + name; }
  // What the preview and the renderer have left in the temporary directory.
  QStringList leftInTmp() const {
    return QDir(text(path("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

 private Q_SLOTS:
  void init() {
    settings_ = std::make_unique<TemporarySettings>();
    files_ = std::make_unique<test::TempDir>();
    files_->write("short.txt", numberedText(200), test::kPinnedTime);
    files_->write("one.txt", "a single page\n", test::kPinnedTime);
    QVERIFY(QDir(text(files_->path())).mkpath("tmp"));
    hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
    previousTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(path("tmp")));
    spooler_ = test::RecordingSpooler();
    boxes_ = std::make_unique<test::BoxRecorder>();
    printer_ = PrinterDestination{"Laser_1", "Generic PostScript", "ipp://laser/ipp/print"};
    previousDirectory_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(text(files_->path())));
    dialog_ = openDialog(servicesFor(spooler_), printer_, boxes_.get());
  }
  void cleanup() {
    dialog_.reset();
    if (hadTmp_)
      qputenv("TMPDIR", previousTmp_);
    else
      qunsetenv("TMPDIR");
    boxes_.reset();
    QDir::setCurrent(previousDirectory_);
    printer_ = {};
    // Every window is gone with the dialog, and its files with it.
    const QStringList left = leftInTmp();
    files_.reset();
    settings_.reset();
    QCOMPARE(left, QStringList());
  }

  // The preview's job is Print's: the same argument vector, so the same
  // document.
  void previewJobIsThePrintJob_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("names");
    QTest::newRow("80x70, line numbers off") << 1010 << "-nl" << "short.txt one.txt";
    QTest::newRow("landscape two-up, a pattern") << 1014 << "-utf8 -m" << "*.txt";
    QTest::newRow("a wrong option, the banner") << 1012 << "x" << "one.txt";
  }
  void previewJobIsThePrintJob() {
    QFETCH(int, format);
    QFETCH(QString, options);
    QFETCH(QString, names);
    QTest::mouseClick(dialog_->control(format), Qt::LeftButton);
    field(*dialog_, gui::kFileNameId)->setText(names);
    field(*dialog_, gui::kOptionId)->setText(options);
    QTest::mouseClick(dialog_->control(gui::kPrintId), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));
    QVERIFY(!spooler_.bytes.empty() || options == "x");

    PrintJobRequest request;
    request.layoutOption = dialog_->layoutOptionFromRadios();
    request.optionText = options.toStdString();
    request.fileText = names.toStdString();
    request.directory = dialog_->jobDirectory();
    gui::PrivateDirectory directory;
    gui::PreviewJob job = gui::previewJobFor(request, directory, dialog_->messageLog(), dialog_->messageBoxes());
    QVERIFY(job.passThroughDocument.empty());
    QCOMPARE(test::runFormatter(job.arguments).document, spooler_.bytes);
  }

  // Opens on the first page; the pages are tavox-pdf's PDF of the job;
  // next, previous and the page number turn them.
  void opensOnTheFirstPageAndTurnsPages() {
    QPointer<PreviewWindow> window = preview("short.txt", 1010, "-utf8");
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window->complete(), 30000);
    QCOMPARE(window->currentPage(), 0);
    QCOMPARE(formatterPages({"tavox", "-c80", "-utf8", path("short.txt")}), 3);
    QVERIFY2(window->statusText().contains(QRegularExpression("short.txt\\s+3 page")), qPrintable(window->statusText()));

    // tavox-pdf's PDF of the same job.
    const QString reference = text(path("reference.pdf"));
    StringMessageDestination messages;
    const std::vector<std::string> args{"tavox", "-c80", "-utf8", path("short.txt")};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    RenderOutcome outcome =
        pdf::writePdf(int(argv.size()), argv.data(), reference.toStdString(), RenderOptions{}, messages);
    QVERIFY2(outcome.ok, outcome.error.c_str());
    QCOMPARE(window->shownPages(), 3);
    QCOMPARE(pdfPages(reference), 3);
    auto* next = window->findChild<QPushButton*>("next");
    auto* previous = window->findChild<QPushButton*>("previous");
    auto* page = window->findChild<QSpinBox*>("page");
    QCOMPARE(window->findChild<QLabel*>("pageCount")->text(), QStringLiteral("of 3"));
    QVERIFY(!previous->isEnabled());
    for (int expected : {0, 1, 2}) {
      QCOMPARE(window->currentPage(), expected);
      QCOMPARE(page->value(), expected + 1);
      const QImage shown = window->pageImage();
      QVERIFY(inkIn(shown) > 100);
      QCOMPARE(shown, renderedPage(reference, expected, shown.size()));
      if (expected < 2) QTest::mouseClick(next, Qt::LeftButton);
    }
    QVERIFY(!next->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(window->currentPage(), 1);
    page->setValue(1);
    QCOMPARE(window->currentPage(), 0);
    QTest::keyClick(window, Qt::Key_PageDown);
    QCOMPARE(window->currentPage(), 1);
    QVERIFY(!window->findChild<QProgressBar*>("progress")->isVisible());
    // The README's picture: TAVOX_PREVIEW_SCREENSHOT=docs/preview.png.
    const QString screenshot = qEnvironmentVariable("TAVOX_PREVIEW_SCREENSHOT");
    if (!screenshot.isEmpty()) {
      page->setValue(1);
      QVERIFY(window->grab().save(screenshot, "PNG"));
    }
  }

  // Zoom in and out by steps; fit to width makes the page as wide as the
  // view.
  void zoomAndFitToWidth() {
    QPointer<PreviewWindow> window = preview("one.txt");
    QTRY_VERIFY_WITH_TIMEOUT(window->complete(), 30000);
    auto* scroll = window->findChild<QScrollArea*>("pages");
    const int fitted = window->pageImage().width();
    QVERIFY(std::abs(fitted - (scroll->viewport()->width() - 16)) <= 20);
    const double fit = window->scale();
    QTest::mouseClick(window->findChild<QPushButton*>("zoomIn"), Qt::LeftButton);
    QCOMPARE(window->scale(), fit * 1.25);
    QVERIFY(window->pageImage().width() > fitted);
    QTest::mouseClick(window->findChild<QPushButton*>("zoomOut"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("zoomOut"), Qt::LeftButton);
    QVERIFY(qAbs(window->scale() - fit / 1.25) < 1e-9);
    // A zoomed page keeps its scale when the window grows; a fitted one follows.
    window->resize(window->width() + 200, window->height());
    QTRY_VERIFY(qAbs(window->scale() - fit / 1.25) < 1e-9);
    QTest::mouseClick(window->findChild<QPushButton*>("fitWidth"), Qt::LeftButton);
    QTRY_VERIFY(std::abs(window->pageImage().width() - (scroll->viewport()->width() - 16)) <= 20);
    QVERIFY(window->pageImage().width() > fitted);
  }

  // Save as PDF: the chosen name gets the PDF the preview shows; a place
  // that cannot be written is said in a box and leaves nothing.
  void saveAsPdfWritesTheWholePdf() {
    QPointer<PreviewWindow> window = preview("short.txt");
    QTRY_VERIFY_WITH_TIMEOUT(window->complete(), 30000);
    const QString target = text(path("saved.pdf"));
    WhenModal<QFileDialog> answer([&](QFileDialog* chooser) {
      auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name != nullptr);
      name->setText(target);
      auto* buttons = chooser->findChild<QDialogButtonBox*>("buttonBox");
      QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QPushButton*>("save"), Qt::LeftButton);
    QVERIFY(answer.seen());
    QVERIFY(QFile::exists(target));
    QCOMPARE(fileBytes(target), fileBytes(window->pdfPath()));
    QCOMPARE(pdfPages(target), 3);

    const QString nowhere = text(path("missing/saved.pdf"));
    QVERIFY(!window->saveTo(nowhere));
    QCOMPARE(boxes_->boxes.size(), std::size_t(1));
    QVERIFY2(text(boxes_->boxes[0].text).startsWith("The PDF could not be saved as " + nowhere),
             boxes_->boxes[0].text.c_str());
    QVERIFY(QDir(text(files_->path())).entryList({"saved.pdf*"}, QDir::Files) == QStringList{"saved.pdf"});
  }

  // Save as PDF proposes the first file's name with .pdf, in its directory;
  // a name typed without an ending gets .pdf.
  void saveAsPdfProposesTheFirstFilesName() {
    QPointer<PreviewWindow> window = preview("short.txt one.txt");
    QCOMPARE(window->suggestedPdf(), text(path("short.pdf")));
    QTRY_VERIFY_WITH_TIMEOUT(window->complete(), 30000);
    QString proposed;
    WhenModal<QFileDialog> answer([&](QFileDialog* chooser) {
      auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name != nullptr);
      proposed = QDir(chooser->directory()).filePath(name->text());
      name->setText(QStringLiteral("preview-saved"));
      QTest::mouseClick(chooser->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save),
                        Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QPushButton*>("save"), Qt::LeftButton);
    QVERIFY(answer.seen());
    QCOMPARE(proposed, text(path("short.pdf")));
    QVERIFY(QFile::exists(text(path("preview-saved.pdf"))));
    QVERIFY(!QFile::exists(text(path("preview-saved"))));
  }

  // Print in the preview prints the job previewed: its format, options and
  // files as they were when the preview opened, on the printer current now.
  void printInThePreviewPrintsTheJobPreviewed() {
    QPointer<PreviewWindow> window = preview("short.txt", 1011, "-nl");
    field(*dialog_, gui::kFileNameId)->setText(QStringLiteral("one.txt"));
    QTest::mouseClick(window->findChild<QPushButton*>("print"), Qt::LeftButton);
    QVERIFY(waitForJobs(*dialog_));
    QVERIFY(boxes_->boxes.empty());
    QCOMPARE(spooler_.documentName, std::string("short.txt"));
    QVERIFY(spooler_.bytes == test::runFormatter({"tavox", "-c100", "-nl", path("short.txt")}).document);
    QVERIFY2(logLines(*dialog_).last().startsWith("short.txt: printed on "), qPrintable(logLines(*dialog_).last()));
  }

  // A long job: its pages are written as PDF directly, all of them at
  // once, and the window opens on the first.
  void firstPagesOfALongJobComeFirst() {
    files_->write("long.txt", numberedText(500 * 78), test::kPinnedTime);
    const int pages = formatterPages({"tavox", "-c80", path("long.txt")});
    QVERIFY(pages >= 500);
    // Timed from the press of Preview to the first page in the window.
    QElapsedTimer clock;
    QMetaObject::Connection pressed = connect(qobject_cast<QPushButton*>(dialog_->control(gui::kPreviewId)),
                                              &QPushButton::clicked, this, [&clock] { clock.start(); });
    QPointer<PreviewWindow> window = preview("long.txt");
    disconnect(pressed);
    QVERIFY(window != nullptr);
    qint64 firstPageMs = -1;
    connect(window.data(), &PreviewWindow::firstPagesShown, this, [&] { firstPageMs = clock.elapsed(); });
    QTRY_VERIFY_WITH_TIMEOUT(firstPageMs >= 0, 30000);
    QCOMPARE(window->pageCount(), pages);
    QCOMPARE(window->findChild<QLabel*>("pageCount")->text(), QStringLiteral("of %1").arg(pages));
    const QImage first = window->pageImage();
    QVERIFY(inkIn(first) > 100);
    QTRY_VERIFY_WITH_TIMEOUT(window->complete(), 120000);
    qInfo("first page of a %d-page job shown after %lld ms; the whole after %lld ms", pages, firstPageMs,
          clock.elapsed());
    QCOMPARE(window->shownPages(), pages);
    QCOMPARE(window->currentPage(), 0);
    QCOMPARE(window->pageImage(), first);
  }

  void cancelAndCloseStopTheRender_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("Cancel") << false;
    QTest::newRow("closing the window") << true;
  }
  void cancelAndCloseStopTheRender() {
    QFETCH(bool, close);
    files_->write("long.txt", numberedText(500 * 78), test::kPinnedTime);
    QPointer<PreviewWindow> window = preview("long.txt");
    QVERIFY(window != nullptr);
    QVERIFY(window->rendering());
    if (close) {
      QTest::keyClick(window, Qt::Key_Escape);
      QVERIFY(!window->isVisible());
      QTRY_VERIFY_WITH_TIMEOUT(window == nullptr, 10000);  // gone once its worker stopped
      QCOMPARE(leftInTmp(), QStringList());
      return;
    }
    QTest::mouseClick(window->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->rendering(), 10000);
    QVERIFY(!window->complete());
    QCOMPARE(window->statusText(), QStringLiteral("Cancelled."));
    QVERIFY(!window->findChild<QPushButton*>("save")->isEnabled());
    QVERIFY(window->isVisible());
    QCOMPARE(QDir(text(path("tmp"))).entryList({"*.pdf", "*.part"}, QDir::Files), QStringList());
  }

  // Pass-through: the PostScript files themselves, as Print sends them.
  void postscriptFilesPreviewAsTheyAre() {
    const std::string document = test::runFormatter({"tavox", "-c80", path("short.txt")}).document;
    files_->write("job.ps", document);
    QPointer<PreviewWindow> window = preview("job.ps", 1019);
    QTRY_VERIFY_WITH_TIMEOUT(window->complete(), 30000);
    QCOMPARE(window->shownPages(), 3);
    QVERIFY(inkIn(window->pageImage()) > 100);
    QCOMPARE(window->statusText(), QString());  // the formatter did not run
  }

  // A job that makes no page: the formatter's words and the renderer's in
  // the window, nothing to save.
  void jobWithoutPagesIsSaidInTheWindow() {
    QPointer<PreviewWindow> window = preview("missing.txt");
    QVERIFY(window != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!window->rendering(), 30000);
    QVERIFY(!window->complete());
    QCOMPARE(window->statusText(),
             "Nothing to show: no file was formatted.\ntavox : " + text(path("missing.txt")) + " open error.");
    QVERIFY(!window->findChild<QPushButton*>("save")->isEnabled());
    QCOMPARE(window->shownPages(), 0);
  }

  // SIGINT, SIGTERM and SIGHUP reach the event loop (which then ends, and
  // the windows with their files go as the dialog does).
  void terminationSignalsReachTheEventLoop_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
  }
  void terminationSignalsReachTheEventLoop() {
    QFETCH(int, signal);
    QObject owner;
    int seen = 0;
    gui::quitOnTerminationSignals(&owner, [&seen](int number) { seen = number; });
    QVERIFY(::raise(signal) == 0);
    QTRY_COMPARE(seen, signal);
    QCOMPARE(gui::terminationSignal(), signal);
    struct sigaction usual = {};
    usual.sa_handler = SIG_DFL;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(number, &usual, nullptr);
  }

  void previewWithoutFileNamesAsksForThem() {
    QTest::mouseClick(dialog_->control(gui::kPreviewId), Qt::LeftButton);
    QCOMPARE(boxes_->texts(), std::vector<std::string>{"Choose the files to print: type their names, or use Select File."});
    QVERIFY(dialog_->findChild<PreviewWindow*>() == nullptr);
  }

  // The first pages on their own: the prolog, those pages, the trailer.
  void firstPagesAreADocumentOfTheirOwn_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");  // false: no more pages than the quick pass renders
    QTest::newRow("two pages: nothing to cut") << 130 << false;
    QTest::newRow("three pages") << 200 << true;
    QTest::newRow("some forty pages") << 40 * 78 << true;
  }
  void firstPagesAreADocumentOfTheirOwn() {
    QFETCH(int, lines);
    QFETCH(bool, cut);
    files_->write("n.txt", numberedText(lines));
    files_->write("n.ps", test::runFormatter({"tavox", "-c80", path("n.txt")}).document);
    std::optional<gui::DocumentOutline> outline = gui::outlineDocument(path("n.ps"), gui::kFirstPassPages);
    QCOMPARE(outline.has_value(), cut);
    if (!outline) return;
    QCOMPARE(outline->pages, formatterPages({"tavox", "-c80", path("n.txt")}));
    const std::string whole = fileBytes(text(path("n.ps")));
    QCOMPARE(whole.substr(outline->cut, 12), std::string("%%Page: 3 3\n"));
    QCOMPARE(whole.substr(outline->trailer, 10), std::string("%%Trailer\n"));
    files_->write("first.ps", "");
    QVERIFY(gui::writeFirstPages(path("n.ps"), *outline, path("first.ps")));
    QCOMPARE(fileBytes(text(path("first.ps"))), whole.substr(0, outline->cut) + whole.substr(outline->trailer));
    RenderOutcome outcome = renderPdf(path("first.ps"), path("first.pdf"), RenderOptions{});
    QVERIFY2(outcome.ok, outcome.error.c_str());
    QCOMPARE(pdfPages(text(path("first.pdf"))), 2);
  }
};

TAVOX_REGISTER_GUI_TEST("preview", PreviewTest);

}  // namespace tavox::guitest

#include "preview_test.moc"
