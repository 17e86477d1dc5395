#include "frontend/qt/main_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "base/utf8_cut.h"
#include "formatter/formatter.h"
#include "frontend/message_box.h"
#include "frontend/message_log.h"
#include "frontend/file_selection.h"
#include "frontend/printer_destination.h"
#include "frontend/qt/file_chooser.h"
#include "frontend/qt/log_view.h"
#include "frontend/qt/preview_job.h"
#include "frontend/qt/preview_window.h"
#include "frontend/qt/print_task.h"
#include "frontend/qt/printer_chooser.h"
#include "frontend/failure_words.h"
#include "frontend/spool/server_reach.h"
#include "frontend/qt/settings.h"
#include "frontend/qt/window_icon.h"
#include "frontend/texts.h"

namespace tavox::gui {

namespace {

// The job reads the option field up to 127 bytes; a longer text is cut
// before a character, never inside one. The file-name field has no limit of
// its own (Qt's default would cut it at 32767 characters): any number of
// files prints.
constexpr int kOptionTextMax = kOptionBytes - 1;
constexpr int kFileTextMax = std::numeric_limits<int>::max();

std::string utf8Limited(const QString& text, int maxBytes) {
  std::string bytes = text.toStdString();
  bytes.resize(utf8CutPoint(bytes, static_cast<std::size_t>(maxBytes)));
  return bytes;
}

// The wait cursor while the spooler answers and the job runs; message boxes
// show the normal one over it (message_boxes.cpp).
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};



// A frame whose mnemonic gives the keyboard focus to a control it
// encloses: the dialog's controls are the window's children, not the
// frame's, so the frame's own handling would find none.
class MnemonicFrame : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  std::function<QWidget*()> target;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Shortcut && target) {
      if (QWidget* widget = target()) widget->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    return QGroupBox::event(event);
  }
};

// The regular files among dropped URLs, as local paths; directories and
// remote URLs are left out.
std::vector<std::string> droppedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    std::error_code error;
    if (std::filesystem::is_regular_file(path.toStdString(), error)) paths.push_back(path.toStdString());
  }
  return paths;
}

// The look of the checked format: filled with the selection colour, so that
// the choice shows at a glance on any style.
constexpr const char* kFormatButtonStyle =
    "QPushButton:checked { background-color: palette(highlight); color: palette(highlighted-text);"
    " border: 1px solid palette(text); font-weight: bold; }";

}  // namespace

DialogServices DialogServices::cups() {
  return DialogServices{[] { return std::make_unique<CupsSpooler>(); }, [] { return cupsDestinations(); },
                        [] { return cupsServerAddress(); },
                        [] { return cupsServerReachable(std::chrono::milliseconds(5000)); },
                        cupsDefaultDestination()};
}

MainDialog::MainDialog(DialogServices services, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      units_(dialogFont()),
      printer_(services_.startPrinter) {
  setFont(dialogFont());
  setWindowIcon(dialogIcon());
  setSizeGripEnabled(false);
  setAcceptDrops(true);
  boxes_ = new BoxQueue(boxesShown_, this);
  createControls();

  resize(units_.x(kDialogWidth), units_.y(kDialogHeight));
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().topLeft());
  // The list keeps the top the layout gives it and follows the window's
  // size with margins of 8 pixels left, right and below.
  logTop_ = units_.rect(*findControl(kLogId)).top();
  placeLog();

  setWindowTitle(QString::fromStdString(caption()));

  std::error_code error;
  std::string current = std::filesystem::current_path(error).string();
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  if (current == "/") current.clear();
  setJobDirectory(current);

  logView_ = std::make_unique<ListLogView>(log_);
  messages_.bind(logView_.get());

  showPrinterLabel();

  settings_ = std::make_unique<FrontEndSettings>();
  if (!settings_->isOpen())
    messages_.message("The settings cannot be stored in %s.", QFile::encodeName(settings_->location()).constData());
  option_->setText(settings_->option());
  checkFormat(settings_->format());
  restorePrinter(settings_->printer());
  // No printer at all: when the server is down, the log says so and what to do.
  // (A whole line: the words are longer than a message's cut.)
  if (printer_.name.empty() && services_.serverReachable && !services_.serverReachable())
    messages_.line(unreachableServerAdvice(services_.serverName()));

  usage();
  static_cast<QPushButton*>(control(kPrintId))->setFocus();
}

MainDialog::~MainDialog() {
  jobs_.clear();  // each cancelled, its worker awaited
  messages_.bind(nullptr);
}

void MainDialog::createControls() {
  formats_ = new QButtonGroup(this);
  QWidget* previous = nullptr;
  std::vector<QGroupBox*> groups;
  for (const ControlSpec& spec : dialogControls) {
    const QString caption = QString::fromUtf8(spec.caption);
    QWidget* widget = nullptr;
    switch (spec.kind) {
      case ControlKind::defaultButton:
      case ControlKind::button: {
        auto* button = new QPushButton(caption, this);
        button->setDefault(spec.kind == ControlKind::defaultButton);
        widget = button;
        break;
      }
      case ControlKind::radio: {
        auto* button = new QPushButton(caption, this);
        button->setCheckable(true);
        button->setAutoDefault(false);  // Enter on a format still prints
        button->setStyleSheet(QString::fromLatin1(kFormatButtonStyle));
        formats_->addButton(button, spec.id);
        widget = button;
        break;
      }
      case ControlKind::groupBox: {
        auto* group = new MnemonicFrame(caption, this);
        groups.push_back(group);
        widget = group;
        break;
      }
      case ControlKind::edit: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(spec.id == kOptionId ? kOptionTextMax : kFileTextMax);
        widget = edit;
        break;
      }
      case ControlKind::blackFrame: {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::Box);
        frame->setLineWidth(1);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        frame->setPalette(palette);
        widget = frame;
        break;
      }
      case ControlKind::listBox: {
        auto* list = new QListWidget(this);
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Tab stops every 32 horizontal dialog units, as in a list box.
        list->setItemDelegate(new TabbedItemDelegate(units_.x(32), list));
        widget = list;
        break;
      }
      case ControlKind::label: {
        auto* label = new QLabel(caption, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(spec.id == kPrinterLabelId);
        widget = label;
        break;
      }
    }
    widget->setObjectName(QString::fromLatin1(spec.name));
    widget->setProperty("controlId", spec.id);
    widget->setGeometry(units_.rect(spec));
    if (spec.id != kNoId) controls_[spec.id] = widget;
    if (widget->focusPolicy() & Qt::TabFocus) {
      if (previous != nullptr) setTabOrder(previous, widget);
      previous = widget;
    }
  }
  // Frames stand behind the controls they enclose.
  for (QGroupBox* group : groups) group->lower();

  fileNameGroup_ = static_cast<QGroupBox*>(control(kFileNameGroupId));
  fileName_ = static_cast<QLineEdit*>(control(kFileNameId));
  option_ = static_cast<QLineEdit*>(control(kOptionId));
  printerLabel_ = static_cast<QLabel*>(control(kPrinterLabelId));
  log_ = static_cast<QListWidget*>(control(kLogId));
  control(1016)->setAccessibleName(QStringLiteral("80x70x2 (左右別ページ)"));
  fileName_->setAccessibleName(QStringLiteral("File Name"));
  option_->setAccessibleName(QStringLiteral("Option"));

  // The keyboard: Alt+O to the option field, Alt+M to the checked format
  // (the arrows then move the choice), Alt+N to the file names, whose frame
  // shows the job directory in place of a caption.
  static_cast<MnemonicFrame*>(findChild<QGroupBox*>(QStringLiteral("optionGroup")))->target = [this] {
    return option_;
  };
  static_cast<MnemonicFrame*>(findChild<QGroupBox*>(QStringLiteral("formatGroup")))->target = [this]() -> QWidget* {
    QAbstractButton* checked = formats_->checkedButton();
    return checked != nullptr ? checked : control(kFirstRadioId);
  };
  auto* names = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), this);
  connect(names, &QShortcut::activated, this, [this] { fileName_->setFocus(Qt::ShortcutFocusReason); });
  fileName_->setPlaceholderText(QStringLiteral("Alt+N: names, or drop files here"));
  // Files dropped anywhere on the window, the fields included, fill the
  // file names; text dropped on a field would be the files' addresses.
  fileName_->setAcceptDrops(false);
  option_->setAcceptDrops(false);

  connect(static_cast<QPushButton*>(control(kPrintId)), &QPushButton::clicked, this, &MainDialog::print);
  connect(static_cast<QPushButton*>(control(kExitId)), &QPushButton::clicked, this, &MainDialog::exitDialog);
  connect(static_cast<QPushButton*>(control(kSelectFileId)), &QPushButton::clicked, this, &MainDialog::selectFile);
  connect(static_cast<QPushButton*>(control(kSelectPrinterId)), &QPushButton::clicked, this,
          &MainDialog::selectPrinter);
  connect(static_cast<QPushButton*>(control(kUsageId)), &QPushButton::clicked, this, &MainDialog::usage);
  connect(static_cast<QPushButton*>(control(kPreviewId)), &QPushButton::clicked, this, &MainDialog::preview);
  connect(formats_, &QButtonGroup::idClicked, this, &MainDialog::formatClicked);
}

QWidget* MainDialog::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void MainDialog::placeLog() {
  const QSize client = size();
  log_->setGeometry(8, logTop_, std::max(0, client.width() - 16), std::max(0, client.height() - logTop_ - 8));
}

void MainDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (log_ != nullptr) placeLog();
}

void MainDialog::setJobDirectory(const std::string& directory) {
  jobDirectory_ = directory;
  // The root is the empty directory, to which the job joins "/name".
  QString shown = QFile::decodeName(directory.empty() ? "/" : directory.c_str());
  fileNameGroup_->setToolTip(shown);
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a title's "&" would be a mnemonic
  fileNameGroup_->setTitle(shown);
}

void MainDialog::showPrinterLabel() { printerLabel_->setText(QString::fromStdString(printerLabel(printer_))); }

void MainDialog::checkFormat(int id) {
  // The button with this id is checked and every other one unchecked; an id
  // that names no button leaves none checked.
  formats_->setExclusive(false);
  for (QAbstractButton* button : formats_->buttons()) button->setChecked(formats_->id(button) == id);
  formats_->setExclusive(true);
}

void MainDialog::formatClicked(int id) {
  if (settings_ && settings_->isOpen() && !settings_->storeFormat(id))
    messages_.message("The settings cannot be stored in %s.", QFile::encodeName(settings_->location()).constData());
}

std::string MainDialog::layoutOptionFromRadios() const {
  for (const LayoutChoice& choice : layoutChoices) {
    QAbstractButton* button = formats_->button(choice.radioId);
    if (button != nullptr && button->isChecked()) return choice.option;
  }
  return kDefaultLayoutOption;
}

PrintJobRequest MainDialog::request() const {
  PrintJobRequest request;
  request.fileText = fileName_->text().toStdString();
  // A field of blanks names no file either.
  if (request.fileText.find_first_not_of(' ') == std::string::npos) request.fileText.clear();
  request.layoutOption = layoutOptionFromRadios();
  request.optionText = utf8Limited(option_->text(), kOptionTextMax);
  request.directory = jobDirectory_;
  return request;
}

bool MainDialog::refusesOptionText(const PrintJobRequest& request) {
  const std::optional<std::string> problem = optionTextProblem(request.optionText);
  if (!problem) return false;
  messages_.line(cutLogText(request.fileText) + ": not printed: the option field: " + *problem);
  boxesShown_.show(MessageBoxRequest{"The option field: " + *problem + ".", caption(), BoxIcon::error, true});
  return true;
}

void MainDialog::print() {
  PrintJobRequest request = this->request();
  if (request.fileText.empty()) {
    boxesShown_.show(MessageBoxRequest{texts::selectFileName, caption(), BoxIcon::error, true});
    return;
  }
  if (refusesOptionText(request)) return;
  // The job runs beside the dialog with its own copy of the printer as it
  // is now; a server that is down is said in words that name it and say
  // what to do.
  PrintTaskSetup setup{std::move(request), printer_, services_.makeSpooler(), services_.serverReachable,
                       services_.serverName()};
  auto task = std::make_unique<PrintTask>(std::move(setup), *logView_, log_, *boxes_, this);
  connect(task.get(), &PrintTask::finished, this, &MainDialog::jobFinished);
  jobs_.push_back(std::move(task));
  setCursor(Qt::BusyCursor);
}

bool MainDialog::boxesPending() const { return !boxes_->idle(); }

void MainDialog::jobFinished(PrintTask* task) {
  auto it = std::find_if(jobs_.begin(), jobs_.end(), [task](const auto& job) { return job.get() == task; });
  if (it == jobs_.end()) return;
  // Printed, queued, failed or cancelled: the log says which.
  messages_.line(jobEndLine(task->fileText(), task->queue(), task->result()));
  // The task is in the middle of its own signal: it goes once that is done.
  it->release()->deleteLater();
  jobs_.erase(it);
  if (!jobs_.empty()) return;
  unsetCursor();
  if (exitWhenIdle_) done(0);
}

PreviewWindow* MainDialog::preview() {
  const PrintJobRequest request = this->request();
  if (request.fileText.empty()) {
    boxesShown_.show(MessageBoxRequest{texts::selectFileName, caption(), BoxIcon::error, true});
    return nullptr;
  }
  if (refusesOptionText(request)) return nullptr;
  auto directory = std::make_shared<PrivateDirectory>();
  PreviewJob job = previewJobFor(request, *directory, messages_, boxesShown_);
  const QString title = QString::fromStdString(caption()) + QStringLiteral(" - Preview of ") +
                        QString::fromStdString(request.fileText);
  auto* window = new PreviewWindow(std::move(job), std::move(directory), title, this, services_.boxes);
  window->show();
  return window;
}

void MainDialog::exitDialog() {
  if (settings_ && settings_->isOpen()) {
    if (!settings_->storeOption(QString::fromStdString(utf8Limited(option_->text(), kOptionTextMax))))
      boxesShown_.showCaptionBox("The settings cannot be stored in " + QFile::encodeName(settings_->location()).toStdString() +
                     ".");
    settings_->close();
  }
  // A job still being sent is not thrown away: the dialog goes, the jobs'
  // windows stay (each can still be cancelled), and the program ends with
  // the last of them.
  if (printing()) {
    exitWhenIdle_ = true;
    hide();
    return;
  }
  done(0);
}

void MainDialog::reject() { exitDialog(); }

void MainDialog::selectFile() {
  FileSelection selection = chooseFiles(this, jobDirectory_);
  if (!selection.ok) return;
  setJobDirectory(selection.directory);
  fileName_->setText(QString::fromStdString(selection.names));
}

void MainDialog::selectPrinter() {
  std::vector<CupsDestination> destinations;
  std::string server;
  {
    WaitCursor wait;  // the server may take a while to answer
    destinations = services_.destinations();
    server = services_.serverName();
  }
  const bool reachable = !destinations.empty() || !services_.serverReachable || services_.serverReachable();
  std::optional<PrinterDestination> chosen = choosePrinter(this, destinations, printer_.name, server, reachable);
  if (chosen) printer_ = *chosen;
  if (chosen && settings_ && settings_->isOpen() && !settings_->storePrinter(QString::fromStdString(printer_.name)))
    messages_.message("The settings cannot be stored in %s.", QFile::encodeName(settings_->location()).constData());
  showPrinterLabel();
}

void MainDialog::restorePrinter(const QString& queue) {
  if (queue.isEmpty()) return;
  const std::string name = queue.toStdString();
  std::vector<CupsDestination> destinations;
  {
    WaitCursor wait;
    destinations = services_.destinations();
  }
  for (const CupsDestination& destination : destinations) {
    if (destination.name != name) continue;
    printer_ = destination.printer();
    showPrinterLabel();
    return;
  }
  messages_.message("The printer %s chosen last is not on the server %s; the default printer is used.", name.c_str(),
             services_.serverName().c_str());
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainDialog::dragMoveEvent(QDragMoveEvent* event) {
  if (!droppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
  FileSelection selection = selectionFromPaths(droppedFiles(event->mimeData()));
  if (!selection.ok) return;
  event->acceptProposedAction();
  setJobDirectory(selection.directory);
  fileName_->setText(QString::fromStdString(selection.names));
  activateWindow();  // the user goes on in the dialog, with Enter to print
  fileName_->setFocus(Qt::OtherFocusReason);
}

void MainDialog::usage() {
  LogMessageDestination messages(messages_);
  printUsage(messages);
}

}  // namespace tavox::gui
