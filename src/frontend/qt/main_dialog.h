// The program's one window: the file names, the printer, the format, the
// extra options, Print, and the message log below them.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/printer_destination.h"
#include "frontend/qt/dialog_layout.h"
#include "frontend/qt/message_boxes.h"
#include "frontend/spool/cups_spooler.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tavox::gui {

class BoxQueue;
class JobOptionRow;
class FrontEndSettings;
class PreviewWindow;
class PrintTask;
class ListLogView;

// What the dialog talks to outside itself: the spooler of each job and the
// printers to choose from (CUPS, unless a test gives others).
struct DialogServices {
  std::function<std::unique_ptr<Spooler>()> makeSpooler;
  std::function<std::vector<CupsDestination>()> destinations;
  std::function<std::string()> serverName;  // "HOST:PORT", or the local socket's path
  // Whether the server takes a connection (asked when it lists no printer or
  // before a job).
  std::function<bool()> serverReachable;
  // The printer current when the dialog opens: the server's default.
  PrinterDestination startPrinter;
  // Where the dialog's and its windows' message boxes go (it outlives the
  // dialog); null: QMessageBoxes over the window they concern.
  MessageBoxes* boxes = nullptr;
  // What a queue offers for the job options (null: nothing, the queue's defaults).
  std::function<QueueOffers(const std::string&)> offers = {};
  static DialogServices cups();
};

class MainDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MainDialog(DialogServices services = DialogServices::cups(), QWidget* parent = nullptr);
  ~MainDialog() override;

  // The control with this id of the layout, or null.
  QWidget* control(int id) const;
  const std::string& jobDirectory() const { return jobDirectory_; }
  const DialogUnits& units() const { return units_; }
  // Jobs under way, each on a thread of its own.
  bool printing() const { return !jobs_.empty(); }
  const std::vector<std::unique_ptr<PrintTask>>& jobs() const { return jobs_; }
  // Message boxes of the jobs not yet shown.
  bool boxesPending() const;
  // The dialog's log (its list is the log control).
  MessageLog& messageLog() { return messages_; }
  MessageBoxes& messageBoxes() { return boxesShown_; }
  // The option of the first checked format button, "-c120" when none is.
  std::string layoutOptionFromRadios() const;

 public Q_SLOTS:
  void print();
  // Opens a preview window of the job that Print would send (null, after
  // the box that asks for them, when no file is named).
  PreviewWindow* preview();
  void exitDialog();
  void selectFile();
  void selectPrinter();
  void usage();

 protected:
  // Files dropped from a file manager fill the file names as Select File does.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Esc and the close box end the dialog as Exit does.
  void reject() override;

 private:
  void createControls();
  // What Print and Preview take from the fields.
  PrintJobRequest request() const;
  // An option text the job would not take, or a page list that is none:
  // named in the log and a box, and no job opened.
  bool refusesOptionText(const PrintJobRequest& request);
  void layOutControls();
  void showSelectFileBox();
  // Starts a print job of `request` on the current printer.
  void startJob(PrintJobRequest request);
  void setJobDirectory(const std::string& directory);
  void showPrinterLabel();
  // The label, the job options the queue offers and those last used on it.
  void printerChanged();
  // The current printer's job options into the settings.
  void keepJobOptions();
  void jobFinished(PrintTask* task);
  // The printer chosen last becomes current again when the server still has it.
  void restorePrinter(const QString& queue);
  void checkFormat(int id);
  void formatClicked(int id);

  DialogServices services_;
  DialogUnits units_;
  std::map<int, QWidget*> controls_;
  QGroupBox* fileNameGroup_ = nullptr;
  QLineEdit* fileName_ = nullptr;
  QLineEdit* option_ = nullptr;
  QLabel* printerLabel_ = nullptr;
  QListWidget* log_ = nullptr;
  QButtonGroup* formats_ = nullptr;
  std::unique_ptr<ListLogView> logView_;
  QtMessageBoxes ownBoxes_{[this]() -> QWidget* { return this; }};  // over the dialog
  MessageBoxes& boxesShown_ = services_.boxes != nullptr ? *services_.boxes : ownBoxes_;
  MessageLog messages_{boxesShown_};  // the dialog's own lines, into the log list
  std::unique_ptr<FrontEndSettings> settings_;
  BoxQueue* boxes_ = nullptr;
  std::vector<std::unique_ptr<PrintTask>> jobs_;
  PrinterDestination printer_;  // the printer the label shows and Print uses
  bool exitWhenIdle_ = false;  // Exit came while jobs were running
  std::string jobDirectory_;
  std::string printerState_;  // what the printer is doing, as the server said; empty: not known
  JobOptionRow* jobOptions_ = nullptr;
};

}  // namespace tavox::gui
