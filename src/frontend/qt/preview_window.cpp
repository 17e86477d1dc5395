/*
 * Renders a job to PDF on a worker thread and lets the user page through it, often before the
 * whole is done. The constructor builds the controls and starts the thread, which runs
 * renderPreview() and reports by queued signals; document_ may hold the opening pages first and
 * the whole PDF later. A change of page, zoom or fitted width ends in showPage(), which draws one
 * page and calls updateControls() to derive the buttons' state. Saving needs complete_. Closing
 * sets the cancel flag, and the window is deleted after the worker has stopped.
 */
#include "frontend/qt/preview_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "frontend/message_box.h"
#include "frontend/qt/translation.h"

namespace tavox::gui {

namespace {

// Scales are logical pixels per PDF point, so 1.0 draws a page 612 points wide across 612 pixels.
// Two steps in from there give 1.5625.
constexpr double kZoomStep = 1.25;
constexpr double kSmallestScale = 0.1;
constexpr double kLargestScale = 8.0;
// The margin around the page in the scroll area, so that fit to width
// shows the paper's edge.
constexpr int kPageMargin = 8;

}  // namespace

// What the worker thread and the window share: the job, its files, the
// cancel flag and, once the thread has ended, the result.
struct PreviewWindow::Work {
  PreviewJob job;
  // Shared ownership keeps the rendered files on disk for as long as the window may show or save
  // them.
  std::shared_ptr<PrivateDirectory> directory;
  // While the render runs, the window touches nothing of this but `cancel`.
  RenderControl control;
  // Written by the worker; the window reads it from renderFinished() on, when the worker writes no
  // more.
  PreviewResult result;
};

PreviewWindow::PreviewWindow(PreviewJob job, std::shared_ptr<PrivateDirectory> directory, const QString& title,
                             QWidget* parent, MessageBoxes* boxes)
    : QWidget(parent, Qt::Window), work_(std::make_shared<Work>()), boxes_(boxes != nullptr ? *boxes : ownBoxes_) {
  work_->job = std::move(job);
  work_->directory = std::move(directory);
  setWindowTitle(title);
  setObjectName(QStringLiteral("preview"));

  auto button = [this](const char* caption, const char* name) {
    auto* b = new QPushButton(uiText(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  previous_ = button("&Previous", "previous");
  next_ = button("&Next", "next");
  pageBox_ = new QSpinBox(this);
  pageBox_->setObjectName(QStringLiteral("page"));
  pageBox_->setRange(1, 1);
  pageBox_->setAccessibleName(uiText("Page"));
  ofPages_ = new QLabel(this);
  ofPages_->setObjectName(QStringLiteral("pageCount"));
  zoomOut_ = button("Zoom &Out", "zoomOut");
  zoomIn_ = button("Zoom &In", "zoomIn");
  fit_ = button("Fit &Width", "fitWidth");
  save_ = button("&Save as PDF...", "save");
  print_ = button("P&rint", "print");
  cancel_ = button("&Cancel", "cancel");
  auto* close = button("C&lose", "close");
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setRange(0, 0);  // busy until the page count is known
  progress_->setFormat(uiText("page %v of %m"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  // Formatter messages and file names may contain angle brackets, which must not be taken for
  // markup.
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);

  // Made without a parent because setWidget() below hands it to the scroll area.
  canvas_ = new QLabel;
  canvas_->setObjectName(QStringLiteral("pageImage"));
  canvas_->setAlignment(Qt::AlignCenter);
  canvas_->setText(uiText("Rendering..."));
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("pages"));
  scroll_->setWidget(canvas_);
  // The label fills the viewport, so a page smaller than it stays centred.
  scroll_->setWidgetResizable(true);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->setFocusPolicy(Qt::StrongFocus);
  // A bar that comes and goes with the page's height would change the
  // width that fit to width fills.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* tools = new QHBoxLayout;
  tools->addWidget(previous_);
  tools->addWidget(next_);
  tools->addWidget(pageBox_);
  tools->addWidget(ofPages_);
  tools->addSpacing(12);
  tools->addWidget(zoomOut_);
  tools->addWidget(zoomIn_);
  tools->addWidget(fit_);
  tools->addStretch(1);
  tools->addWidget(print_);
  tools->addWidget(save_);
  tools->addWidget(close);
  auto* state = new QHBoxLayout;
  state->addWidget(progress_, 1);
  state->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(scroll_, 1);
  layout->addLayout(state);
  layout->addWidget(status_);

  connect(previous_, &QPushButton::clicked, this, &PreviewWindow::previousPage);
  connect(next_, &QPushButton::clicked, this, &PreviewWindow::nextPage);
  // The box counts pages from 1, page_ from 0.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { goToPage(value - 1); });
  connect(zoomIn_, &QPushButton::clicked, this, &PreviewWindow::zoomIn);
  connect(zoomOut_, &QPushButton::clicked, this, &PreviewWindow::zoomOut);
  connect(fit_, &QPushButton::clicked, this, &PreviewWindow::fitToWidth);
  connect(save_, &QPushButton::clicked, this, &PreviewWindow::saveAsPdf);
  connect(print_, &QPushButton::clicked, this, &PreviewWindow::printRequested);
  connect(cancel_, &QPushButton::clicked, this, &PreviewWindow::cancel);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // The worker's news, taken on this window's thread.
  connect(this, &PreviewWindow::firstPagesRendered, this, &PreviewWindow::showFirstPages, Qt::QueuedConnection);
  connect(this, &PreviewWindow::pagesRendered, this, &PreviewWindow::showProgress, Qt::QueuedConnection);

  // The page number and count take the room of the largest ones from the
  // start, so that the window keeps its width as they arrive.
  const QFontMetrics metrics(font());
  ofPages_->setMinimumWidth(metrics.horizontalAdvance(uiText("of %1").arg(999999)));
  pageBox_->setRange(1, 999999);
  pageBox_->setMinimumWidth(pageBox_->sizeHint().width());
  // Also narrows the box's range, widened above just to measure it, back to 1 to 1 while no page
  // is loaded.
  updateControls();
  // Tall enough for a page at a readable size, never taller than the
  // screen (a laptop's 768 pixels included).
  QSize size = sizeHint().expandedTo(QSize(760, 900));
  if (QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
  resize(size);

  std::shared_ptr<Work> work = work_;
  thread_ = QThread::create([this, work] {
    PreviewEvents events;
    // The window waits for this thread before it goes, so it is there
    // for every signal.
    events.firstPages = [this](const std::string& pdf, int count) {
      // The signal carries the path as a QString of its own, since delivery happens later on the
      // other thread.
      Q_EMIT firstPagesRendered(QFile::decodeName(pdf.c_str()), count);
    };
    events.progress = [this](int done, int count) { Q_EMIT pagesRendered(done, count); };
    work->result = renderPreview(work->job, *work->directory, work->control, events);
  });
  thread_->setParent(this);
  // Connected before start(), so that even a render that fails at once is noticed. The signal is
  // raised on the worker thread and queued to this one, behind the news the worker sent earlier.
  connect(thread_, &QThread::finished, this, &PreviewWindow::renderFinished);
  thread_->start();
}

PreviewWindow::~PreviewWindow() {
  // Cancelled, the render ends at its next page.
  work_->control.cancel = true;
  // thread_ is a child and is deleted after this body; destroying a QThread that still runs ends
  // the program. The worker also emits through `this` until it returns.
  thread_->wait();
}

// Counts the pages loaded now, which may be just the opening ones; pageCount_ is the total for the
// job.
int PreviewWindow::shownPages() const { return document_ != nullptr ? document_->pageCount() : 0; }

QString PreviewWindow::statusText() const { return status_->text(); }

QString PreviewWindow::pdfPath() const {
  // Empty until the whole PDF has loaded, so the opening pages cannot be saved as if they were
  // everything.
  return complete_ ? QFile::decodeName(work_->result.pdf.c_str()) : QString();
}

void PreviewWindow::showFirstPages(const QString& pdf, int pageCount) {
  // News already queued can still arrive after the window was closed, and the opening pages must
  // not replace the whole document.
  if (complete_ || closing_) return;
  pageCount_ = pageCount;
  if (loadDocument(pdf)) Q_EMIT firstPagesShown();
  updateControls();
}

void PreviewWindow::showProgress(int done, int pageCount) {
  // A count of 0 means the total is unknown: the bar keeps its busy range of 0 to 0 unless an
  // earlier event gave a total.
  if (pageCount > 0) pageCount_ = pageCount;
  if (pageCount_ > 0) {
    progress_->setRange(0, pageCount_);
    progress_->setValue(std::min(done, pageCount_));
  }
}

void PreviewWindow::renderFinished() {
  // Cleared before loadDocument(), whose updateControls() hides the progress bar and the cancel
  // button by it.
  rendering_ = false;
  const PreviewResult& result = work_->result;
  QString text = QString::fromStdString(result.messages).trimmed();
  if (result.ok) {
    // Taken before the load sets document_. If the opening pages were shown earlier, their signal
    // has gone out and is not repeated.
    const bool first = document_ == nullptr;
    complete_ = loadDocument(QFile::decodeName(result.pdf.c_str()));
    if (complete_) {
      pageCount_ = document_->pageCount();
      if (first) Q_EMIT firstPagesShown();
    } else {
      text = uiText("The PDF could not be read.");
    }
  } else if (result.cancelled) {
    text = uiText("Cancelled.");
  } else {
    // The error comes first, with the formatter's messages on the lines below it.
    text = QString::fromStdString(result.error) + (text.isEmpty() ? QString() : "\n" + text);
  }
  status_->setText(text);
  // Needed again after loadDocument(): complete_ and pageCount_ were set once its own update had
  // run, and the save button depends on complete_.
  updateControls();
  Q_EMIT finished();
  // closeEvent() left the deletion to this point because the worker was still running.
  if (closing_) deleteLater();
}

bool PreviewWindow::loadDocument(const QString& path) {
  // The new file is loaded beside the old one, so a failed load leaves the page on show untouched.
  auto* document = new QPdfDocument(this);
  if (document->load(path) != QPdfDocument::Error::None || document->pageCount() < 1) {
    delete document;
    return false;
  }
  delete document_;
  document_ = document;
  // The reader keeps their place when the whole replaces the opening pages: on the second page,
  // page_ stays 1. The limit matters if the new document is shorter.
  page_ = std::min(page_, document_->pageCount() - 1);
  showPage();
  return true;
}

double PreviewWindow::fitScale() const {
  if (document_ == nullptr) return scale_;
  const QSizeF points = document_->pagePointSize(page_);
  // With a viewport of 1240 pixels and a page 612 points wide, (1240 - 16) / 612 gives a scale of
  // 2.
  const int width = scroll_->viewport()->width() - 2 * kPageMargin;
  return points.width() > 0 ? std::max(kSmallestScale, width / points.width()) : scale_;
}

void PreviewWindow::showPage() {
  if (document_ == nullptr) return;
  // Fitted anew each time, since pages of one document may differ in width and the window may have
  // been resized.
  if (fitWidth_) scale_ = fitScale();
  const QSizeF points = document_->pagePointSize(page_);
  const qreal ratio = devicePixelRatioF();
  // Rendered in device pixels: 612 by 792 points at scale 1.25 on a screen of ratio 2 makes 1530
  // by 1980, which the pixmap's ratio below shows as 765 by 990. The lower bound of 1 keeps the
  // image from being empty.
  const QSize pixels(std::max(1, int(std::lround(points.width() * scale_ * ratio))),
                     std::max(1, int(std::lround(points.height() * scale_ * ratio))));
  // The page as paper: its transparent ground on white.
  image_ = QImage(pixels, QImage::Format_RGB32);
  image_.fill(Qt::white);
  {
    // The scope ends the painter before image_ is read for the pixmap.
    QPainter painter(&image_);
    painter.drawImage(0, 0, document_->render(page_, pixels));
  }
  QPixmap pixmap = QPixmap::fromImage(image_);
  pixmap.setDevicePixelRatio(ratio);
  canvas_->setPixmap(pixmap);
  updateControls();
}

void PreviewWindow::setScale(double scale, bool fit) {
  // A zoom by hand passes false, so later page turns and resizes keep the chosen scale.
  fitWidth_ = fit;
  // A step past the limit stops on it: 7.0 zoomed in would be 8.75 and becomes 8.0.
  scale_ = std::clamp(scale, kSmallestScale, kLargestScale);
  showPage();
}

void PreviewWindow::nextPage() { goToPage(page_ + 1); }
void PreviewWindow::previousPage() { goToPage(page_ - 1); }

void PreviewWindow::goToPage(int page) {
  if (document_ == nullptr) return;
  // Callers may pass one page too far at either end; the clamp turns that into staying put.
  page = std::clamp(page, 0, document_->pageCount() - 1);
  if (page == page_) {
    // Nothing is drawn and the scroll position stays, but the page box is set back to match page_.
    updateControls();
    return;
  }
  page_ = page;
  showPage();
  // A new page starts at its top, wherever the last one was scrolled to.
  scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::zoomIn() { setScale(scale_ * kZoomStep, false); }
void PreviewWindow::zoomOut() { setScale(scale_ / kZoomStep, false); }
void PreviewWindow::fitToWidth() { setScale(fitScale(), true); }

// Just raises the flag; the controls change when the worker has noticed it and renderFinished()
// runs. After the render it has no effect.
void PreviewWindow::cancel() { work_->control.cancel = true; }

void PreviewWindow::updateControls() {
  const int shown = shownPages();
  // The total may exceed what can be visited: with 2 of 40 pages loaded, the label says 40 while
  // the box and the next button stop at 2.
  const int count = pageCount_ > 0 ? pageCount_ : shown;
  previous_->setEnabled(shown > 0 && page_ > 0);
  next_->setEnabled(page_ + 1 < shown);
  {
    // Unblocked, a changed range or value would call goToPage() from inside this update, and with
    // the box's old number it could turn the page.
    QSignalBlocker block(pageBox_);
    pageBox_->setRange(1, std::max(1, shown));
    pageBox_->setValue(page_ + 1);
  }
  pageBox_->setEnabled(shown > 1);
  ofPages_->setText(count > 0 ? uiText("of %1").arg(count) : QString());
  zoomIn_->setEnabled(shown > 0 && scale_ < kLargestScale);
  zoomOut_->setEnabled(shown > 0 && scale_ > kSmallestScale);
  fit_->setEnabled(shown > 0);
  save_->setEnabled(complete_);
  cancel_->setVisible(rendering_);
  progress_->setVisible(rendering_);
}

void PreviewWindow::saveAsPdf() {
  if (!complete_) return;
  // The first file's name with .pdf proposed; a name typed without an
  // ending gets .pdf.
  QFileDialog chooser(this, uiText("Save as PDF"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setNameFilter(QStringLiteral("PDF (*.pdf)"));
  chooser.setDefaultSuffix(QStringLiteral("pdf"));
  if (!suggestedPdf_.isEmpty()) {
    // The dialog takes the folder and the file name of the proposal separately.
    chooser.setDirectory(QFileInfo(suggestedPdf_).absolutePath());
    chooser.selectFile(QFileInfo(suggestedPdf_).fileName());
  }
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  saveTo(chooser.selectedFiles().first());
}

bool PreviewWindow::saveTo(const QString& path) {
  // Before the whole is ready this path is empty, the open fails, and the user gets the error box.
  QFile from(pdfPath());
  // Written beside the target and renamed only when whole.
  QSaveFile to(path);
  QString error;
  if (!from.open(QIODevice::ReadOnly)) {
    error = from.errorString();
  } else if (!to.open(QIODevice::WriteOnly)) {
    error = to.errorString();
  } else {
    while (!from.atEnd() && error.isEmpty()) {
      const QByteArray block = from.read(1 << 16);
      // An empty block before the end of the file is a read error, and without this check the loop
      // would not end.
      if (block.isEmpty() && !from.atEnd()) error = from.errorString();
      if (to.write(block) != block.size()) error = to.errorString();
    }
    // commit() gives the file its final name and can itself fail, so success is reported only
    // after it. On an error the temporary file is dropped and a file already at the target keeps
    // its content.
    if (error.isEmpty() && !to.commit()) error = to.errorString();
    if (!error.isEmpty()) to.cancelWriting();
  }
  if (error.isEmpty()) {
    status_->setText(uiText("Saved as %1.").arg(path));
    return true;
  }
  boxes_.show(MessageBoxRequest{
      "The PDF could not be saved as " + QFile::encodeName(path).toStdString() + ": " + error.toStdString(),
      windowTitle().toStdString(), BoxIcon::error});
  return false;
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  // Set before the worker can finish, so that renderFinished() knows to delete the window and late
  // opening pages are ignored.
  closing_ = true;
  cancel();
  event->accept();
  // The window goes once the worker has stopped (at once, if it has).
  if (!thread_->isRunning()) deleteLater();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At a fixed zoom the image does not depend on the window's size.
  if (fitWidth_) showPage();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
      nextPage();
      return;
    case Qt::Key_PageUp:
      previousPage();
      return;
    case Qt::Key_Home:
      goToPage(0);
      return;
    case Qt::Key_End:
      // With no document this asks for page -1, which goToPage() drops before using it.
      goToPage(shownPages() - 1);
      return;
    case Qt::Key_Plus:
      zoomIn();
      return;
    case Qt::Key_Minus:
      zoomOut();
      return;
    case Qt::Key_Escape:
      // Goes through closeEvent(), so Escape also cancels a running render.
      close();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace tavox::gui
