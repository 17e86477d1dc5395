#include "frontend/qt/main_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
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
#include "frontend/qt/job_option_row.h"
#include "frontend/qt/log_view.h"
#include "frontend/qt/preview_job.h"
#include "frontend/qt/preview_window.h"
#include "frontend/qt/print_task.h"
#include "frontend/qt/printer_chooser.h"
#include "frontend/failure_words.h"
#include "frontend/spool/server_reach.h"
#include "frontend/qt/settings.h"
#include "frontend/qt/translation.h"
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

// The first file's name with .pdf in place of its ending, in its
// directory; the job directory's "tavox.pdf" when no file is found.
QString suggestedPdfName(const PrintJobRequest& request) {
  const std::vector<std::string> files = jobFiles(request);
  if (files.empty()) return QFile::decodeName(QByteArray::fromStdString(request.directory + "/tavox.pdf"));
  const QFileInfo first(QFile::decodeName(files.front().c_str()));
  QString base = first.fileName();
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) base.truncate(dot);
  return first.absolutePath() + QLatin1Char('/') + base + QStringLiteral(".pdf");
}

const CupsDestination* findDestination(const std::vector<CupsDestination>& destinations, const std::string& name) {
  for (const CupsDestination& destination : destinations)
    if (destination.name == name) return &destination;
  return nullptr;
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
                        cupsDefaultDestination(), nullptr, [](const std::string& queue) { return cupsQueueOffers(queue); }};
}

MainDialog::MainDialog(DialogServices services, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      units_(dialogFont()),
      printer_(services_.startPrinter) {
  setFont(dialogFont());
  setWindowIcon(dialogIcon());
  setSizeGripEnabled(true);
  setAcceptDrops(true);
  boxes_ = new BoxQueue(boxesShown_, this);
  createControls();

  setWindowTitle(QString::fromStdString(caption()));

  std::error_code error;
  std::string current = std::filesystem::current_path(error).string();
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  if (current == "/") current.clear();
  setJobDirectory(current);

  logView_ = std::make_unique<ListLogView>(log_);
  messages_.bind(logView_.get());

  settings_ = std::make_unique<FrontEndSettings>();
  if (!settings_->isOpen())
    messages_.message("The settings cannot be stored in %s.", QFile::encodeName(settings_->location()).constData());
  option_->setText(settings_->option());
  checkFormat(settings_->format());
  restorePrinter(settings_->printer());
  printerChanged();
  // No printer at all: when the server is down, the log says so and what to do.
  // (A whole line: the words are longer than a message's cut.)
  if (printer_.name.empty() && services_.serverReachable && !services_.serverReachable())
    messages_.line(unreachableServerAdvice(services_.serverName()));

  usage();
  static_cast<QPushButton*>(control(kPrintId))->setFocus();

  // As large as the layout asks with room for 40 lines of text, within the
  // screen, at its top left corner; the log takes what the window gains.
  QSize start = sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 40));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    start = start.boundedTo(available.size() - QSize(0, 40));  // room for the title bar
    move(available.topLeft());
  }
  resize(start);
}

MainDialog::~MainDialog() {
  jobs_.clear();  // each cancelled, its worker awaited
  messages_.bind(nullptr);
}

void MainDialog::createControls() {
  formats_ = new QButtonGroup(this);
  QWidget* previous = nullptr;
  for (const ControlSpec& spec : dialogControls) {
    const QString caption = controlCaption(spec);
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
      case ControlKind::groupBox:
        widget = new MnemonicFrame(caption, this);
        break;
      case ControlKind::edit: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(spec.id == kOptionId ? kOptionTextMax : kFileTextMax);
        widget = edit;
        break;
      }
      case ControlKind::blackFrame: {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::VLine);
        frame->setFrameShadow(QFrame::Sunken);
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
        label->setWordWrap(spec.id == kPrinterLabelId);
        widget = label;
        break;
      }
    }
    widget->setObjectName(QString::fromLatin1(spec.name));
    widget->setProperty("controlId", spec.id);
    if (spec.id != kNoId) controls_[spec.id] = widget;
    // The template's order is the tab order; the job options follow the
    // option field.
    if (widget->focusPolicy() & Qt::TabFocus) {
      if (previous != nullptr) setTabOrder(previous, widget);
      previous = widget;
      if (spec.id == kOptionId) {
        jobOptions_ = new JobOptionRow(this);
        const std::vector<QWidget*> options = {jobOptions_->copies(), jobOptions_->collate(), jobOptions_->pages(),
                                               jobOptions_->sides(),  jobOptions_->numberUp(), jobOptions_->paper()};
        for (QWidget* option : options) {
          setTabOrder(previous, option);
          previous = option;
        }
      }
    }
  }

  fileNameGroup_ = static_cast<QGroupBox*>(control(kFileNameGroupId));
  fileName_ = static_cast<QLineEdit*>(control(kFileNameId));
  option_ = static_cast<QLineEdit*>(control(kOptionId));
  printerLabel_ = static_cast<QLabel*>(control(kPrinterLabelId));
  log_ = static_cast<QListWidget*>(control(kLogId));
  control(1016)->setAccessibleName(QStringLiteral("80x70x2 ") + findChild<QLabel*>(QStringLiteral("leftRightLabel"))->text());
  fileName_->setAccessibleName(uiText("File Name"));
  option_->setAccessibleName(uiText("Option"));
  layOutControls();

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
  fileName_->setPlaceholderText(uiText("Alt+N: names, or drop files here"));
  // Files dropped anywhere on the window, the fields included, fill the
  // file names; text dropped on a field would be the files' addresses.
  fileName_->setAcceptDrops(false);
  option_->setAcceptDrops(false);
  jobOptions_->pages()->setAcceptDrops(false);

  connect(static_cast<QPushButton*>(control(kPrintId)), &QPushButton::clicked, this, &MainDialog::print);
  connect(static_cast<QPushButton*>(control(kExitId)), &QPushButton::clicked, this, &MainDialog::exitDialog);
  connect(static_cast<QPushButton*>(control(kSelectFileId)), &QPushButton::clicked, this, &MainDialog::selectFile);
  connect(static_cast<QPushButton*>(control(kSelectPrinterId)), &QPushButton::clicked, this,
          &MainDialog::selectPrinter);
  connect(static_cast<QPushButton*>(control(kUsageId)), &QPushButton::clicked, this, &MainDialog::usage);
  connect(static_cast<QPushButton*>(control(kPreviewId)), &QPushButton::clicked, this, &MainDialog::preview);
  connect(formats_, &QButtonGroup::idClicked, this, &MainDialog::formatClicked);
}

// The controls in layouts that follow the font, the language's captions
// and the window's size: the file names, the printer and the option field
// on the left, the formats in the middle, Print and Exit on the right, the
// job options in a row below them, and the log taking the rest.
void MainDialog::layOutControls() {
  auto named = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
  auto groupLayout = [&](const char* name) {
    auto* layout = new QGridLayout(named(name));
    layout->setColumnStretch(0, 1);
    return layout;
  };

  QGridLayout* files = groupLayout("fileNameGroup");
  files->addWidget(fileName_, 0, 0, 1, 3);
  files->addWidget(control(kSelectFileId), 1, 1);
  files->addWidget(control(kPreviewId), 1, 2);

  QGridLayout* printer = groupLayout("printerGroup");
  printerLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  printerLabel_->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 24);
  printer->addWidget(printerLabel_, 0, 0);
  printer->addWidget(control(kSelectPrinterId), 0, 1, Qt::AlignRight | Qt::AlignVCenter);

  QGridLayout* option = groupLayout("optionGroup");
  option->addWidget(option_, 0, 0);
  option->addWidget(control(kUsageId), 0, 1);

  auto* formats = new QGridLayout(named("formatGroup"));
  for (const char* name : {"portraitLabel", "landscapeLabel", "leftRightLabel", "directLabel"})
    static_cast<QLabel*>(named(name))->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  formats->addWidget(named("portraitLabel"), 0, 0);
  formats->addWidget(named("landscapeLabel"), 0, 1);
  const int portrait[] = {1010, 1011, 1012, 1013};
  const int landscape[] = {1014, 1015, 1016};
  for (int row = 0; row < 4; ++row) formats->addWidget(control(portrait[row]), row + 1, 0);
  for (int row = 0; row < 3; ++row) formats->addWidget(control(landscape[row]), row + 1, 1);
  static_cast<QLabel*>(named("leftRightLabel"))->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  formats->addWidget(named("leftRightLabel"), 4, 1);
  formats->addWidget(named("directLabel"), 5, 0, 1, 2);
  formats->addWidget(control(1019), 6, 0, 1, 2);
  formats->setRowStretch(7, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(fileNameGroup_);
  left->addWidget(named("printerGroup"));
  left->addWidget(named("optionGroup"));
  left->addStretch(1);

  auto* commands = new QVBoxLayout;
  commands->addWidget(control(kPrintId));
  commands->addWidget(control(kExitId));
  commands->addStretch(1);

  auto* upper = new QHBoxLayout;
  upper->addLayout(left, 1);
  upper->addWidget(named("formatGroup"));
  upper->addWidget(named("rule"));
  upper->addLayout(commands);

  auto* whole = new QVBoxLayout(this);
  whole->addLayout(upper);
  whole->addWidget(jobOptions_);
  whole->addWidget(log_, 1);
}

QWidget* MainDialog::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void MainDialog::setJobDirectory(const std::string& directory) {
  jobDirectory_ = directory;
  // The root is the empty directory, to which the job joins "/name".
  QString shown = QFile::decodeName(directory.empty() ? "/" : directory.c_str());
  fileNameGroup_->setToolTip(shown);
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a title's "&" would be a mnemonic
  fileNameGroup_->setTitle(shown);
}

void MainDialog::showPrinterLabel() {
  // The name and what the printer is doing; its make and model and where
  // it prints in the tip.
  QString shown;
  if (printer_.name.empty()) {
    shown = uiText("no printer found: is CUPS running?");
  } else {
    shown = QString::fromStdString(printer_.name);
    if (!printerState_.empty()) shown += QStringLiteral(": ") + uiText(printerState_.c_str());
  }
  printerLabel_->setText(shown);
  printerLabel_->setToolTip(printer_.name.empty() ? QString() : QString::fromStdString(printerLabel(printer_)));
}

void MainDialog::printerChanged() {
  showPrinterLabel();
  jobOptions_->setOffers(printer_.name.empty() || !services_.offers ? QueueOffers{} : services_.offers(printer_.name));
  if (settings_ && !printer_.name.empty()) jobOptions_->setValues(settings_->printerOptions(QString::fromStdString(printer_.name)));
}

void MainDialog::keepJobOptions() {
  if (settings_ && settings_->isOpen() && !printer_.name.empty() &&
      !settings_->storePrinterOptions(QString::fromStdString(printer_.name), jobOptions_->values()))
    messages_.message("The settings cannot be stored in %s.", QFile::encodeName(settings_->location()).constData());
}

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
  request.options = jobOptions_->read().options;
  return request;
}

bool MainDialog::refusesOptionText(const PrintJobRequest& request) {
  std::optional<std::string> problem = optionTextProblem(request.optionText);
  const bool inOptionField = problem.has_value();
  if (!inOptionField) problem = jobOptions_->read().problem;
  if (!problem) return false;
  messages_.line(cutLogText(request.fileText) + ": not printed: " +
                 (inOptionField ? "the option field: " : "the printer options: ") + *problem);
  const QString box = inOptionField ? uiText("The option field: %1.") : uiText("The printer options: %1.");
  boxesShown_.show(MessageBoxRequest{box.arg(QString::fromStdString(*problem)).toStdString(), caption(), BoxIcon::error, true});
  return true;
}

void MainDialog::print() {
  PrintJobRequest request = this->request();
  if (request.fileText.empty()) {
    showSelectFileBox();
    return;
  }
  if (refusesOptionText(request)) return;
  keepJobOptions();
  startJob(std::move(request));
}

void MainDialog::showSelectFileBox() {
  boxesShown_.show(MessageBoxRequest{
      uiText("Choose the files to print: type their names, or use Select File.").toStdString(), caption(),
      BoxIcon::error, true});
}

void MainDialog::startJob(PrintJobRequest request) {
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
    showSelectFileBox();
    return nullptr;
  }
  if (refusesOptionText(request)) return nullptr;
  auto directory = std::make_shared<PrivateDirectory>();
  PreviewJob job = previewJobFor(request, *directory, messages_, boxesShown_);
  const QString title = QString::fromStdString(caption()) + QStringLiteral(" - ") +
                        uiText("Preview of %1").arg(QString::fromStdString(request.fileText));
  auto* window = new PreviewWindow(std::move(job), std::move(directory), title, this, services_.boxes);
  window->setSuggestedPdf(suggestedPdfName(request));
  // Print there prints the job previewed, on the printer current then.
  connect(window, &PreviewWindow::printRequested, this, [this, request] { startJob(request); });
  window->show();
  return window;
}

void MainDialog::exitDialog() {
  keepJobOptions();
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
  if (chosen) {
    keepJobOptions();  // the printer left keeps its options for its next job
    printer_ = *chosen;
    const CupsDestination* listed = findDestination(destinations, printer_.name);
    printerState_ = listed != nullptr ? listed->state : std::string();
  }
  if (chosen && settings_ && settings_->isOpen() && !settings_->storePrinter(QString::fromStdString(printer_.name)))
    messages_.message("The settings cannot be stored in %s.", QFile::encodeName(settings_->location()).constData());
  if (chosen)
    printerChanged();
  else
    showPrinterLabel();
}

void MainDialog::restorePrinter(const QString& queue) {
  if (queue.isEmpty() && printer_.name.empty()) return;
  std::vector<CupsDestination> destinations;
  {
    WaitCursor wait;
    destinations = services_.destinations();
  }
  const std::string name = queue.toStdString();
  if (!name.empty()) {
    if (const CupsDestination* listed = findDestination(destinations, name)) {
      printer_ = listed->printer();
      printerState_ = listed->state;
      return;
    }
    messages_.message("The printer %s chosen last is not on the server %s; the default printer is used.",
                      name.c_str(), services_.serverName().c_str());
  }
  const CupsDestination* listed = findDestination(destinations, printer_.name);
  printerState_ = listed != nullptr ? listed->state : std::string();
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
