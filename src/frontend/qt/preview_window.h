// The preview: a window that shows the pages of a job as Print would send
// it, rendered to PDF on a worker thread. The first pages appear as soon as
// they are rendered on their own; the whole document replaces them when it
// is done. Previous/next page, page number, zoom, fit to width, Save as
// PDF; closing or cancelling stops the rendering at once.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

#include "frontend/qt/message_boxes.h"
#include "frontend/qt/preview_render.h"

class QLabel;
class QPdfDocument;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QThread;

namespace tavox::gui {

class PreviewWindow : public QWidget {
  Q_OBJECT

 public:
  // Starts rendering `job` at once; the window's files live in `directory`.
  // Its message boxes go to `boxes` (null: boxes over this window).
  PreviewWindow(PreviewJob job, std::shared_ptr<PrivateDirectory> directory, const QString& title,
                QWidget* parent = nullptr, MessageBoxes* boxes = nullptr);
  ~PreviewWindow() override;

  // Pages shown so far (0 before the first ones arrive) and as the document
  // counts them (0 while unknown).
  int shownPages() const;
  int pageCount() const { return pageCount_; }
  int currentPage() const { return page_; }  // from 0
  bool rendering() const { return rendering_; }
  bool complete() const { return complete_; }
  // The image of the current page as the window shows it.
  const QImage& pageImage() const { return image_; }
  // Pixels per PDF point.
  double scale() const { return scale_; }
  // What the rendering came to: an error, the formatter's messages.
  QString statusText() const;
  // The whole document's PDF, once complete.
  QString pdfPath() const;
  // The name Save as PDF proposes: the first file's, ending in .pdf, in its
  // directory.
  void setSuggestedPdf(const QString& path) { suggestedPdf_ = path; }
  const QString& suggestedPdf() const { return suggestedPdf_; }

 public Q_SLOTS:
  void nextPage();
  void previousPage();
  void goToPage(int page);  // from 0
  void zoomIn();
  void zoomOut();
  void fitToWidth();
  void saveAsPdf();  // asks where, proposing suggestedPdf()
  void cancel();

 public:
  // Copies the PDF to `path`, whole or not at all. False with a message box.
  bool saveTo(const QString& path);

 Q_SIGNALS:
  void firstPagesShown();
  // Print was pressed: the dialog prints the job previewed.
  void printRequested();
  void finished();
  // From the worker thread.
  void firstPagesRendered(const QString& pdf, int pageCount);
  void pagesRendered(int done, int pageCount);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Work;
  void showFirstPages(const QString& pdf, int pageCount);
  void showProgress(int done, int pageCount);
  void renderFinished();
  bool loadDocument(const QString& path);
  void showPage();
  void setScale(double scale, bool fit);
  double fitScale() const;
  void updateControls();

  std::shared_ptr<Work> work_;
  QThread* thread_ = nullptr;
  QPdfDocument* document_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* canvas_ = nullptr;
  QSpinBox* pageBox_ = nullptr;
  QLabel* ofPages_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* zoomIn_ = nullptr;
  QPushButton* zoomOut_ = nullptr;
  QPushButton* fit_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* print_ = nullptr;
  QString suggestedPdf_;
  QPushButton* cancel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QImage image_;
  int page_ = 0;
  int pageCount_ = 0;
  double scale_ = 1.0;
  bool fitWidth_ = true;
  bool rendering_ = true;
  bool complete_ = false;
  QtMessageBoxes ownBoxes_{[this]() -> QWidget* { return this; }};
  MessageBoxes& boxes_;
  bool closing_ = false;
};

}  // namespace tavox::gui
