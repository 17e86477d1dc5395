/*
 * Runs the print dialog as a modal window whose state lives in one MainDialog object, reached from
 * the window procedure through the dialog's user data. The controls' commands change that state,
 * and print() gathers the fields into a request for a WorkerJob. While the job exists, its lines
 * and boxes come back as window messages, and kJobEndedMessage leads to jobEnded(), which releases
 * it. Everything depends on initialise() having set dialog_ and bound the log to its list box.
 */
#include "frontend/win32/main_dialog.h"

#include <string>
#include <tuple>

#include "formatter/formatter.h"
#include "frontend/dialog_rules.h"
#include "frontend/dialog_template.h"
#include "frontend/job_arguments.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/texts.h"
#include "frontend/utf16.h"
#include "frontend/win32/file_chooser.h"
#include "frontend/win32/list_box_log.h"
#include "frontend/win32/message_boxes.h"
#include "frontend/win32/printer_chooser.h"
#include "frontend/win32/registry_settings.h"
#include "frontend/win32/worker_job.h"

namespace tavox::win32 {

namespace {

using namespace tavox::gui;

// The buffer has one place more than the reported length for the terminator; the text is then cut
// to the count really copied, which drops it again.
std::string controlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return utf8(text);
}

void setControlText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextW(dialog, id, utf16(text).c_str());
}

std::string currentDirectory() {
  // With no buffer the call returns the size including the terminator, with a large enough one the
  // length without it. A length not below the size means the directory grew longer between the
  // calls, or that the call failed, and gives an empty text.
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring directory(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, directory.data());
  directory.resize(length < size ? length : 0);
  std::string text = utf8(directory);
  // "C:\" is kept as "C:", to which the job joins "\name".
  while (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

// Holds at most one job at a time: job_ being set is what turns Print into Cancel, shows the busy
// cursor and delays the exit.
class MainDialog {
 public:
  explicit MainDialog(std::function<std::unique_ptr<Spooler>()> makeSpooler) : makeSpooler_(std::move(makeSpooler)) {}

  // DialogBoxParamW passes the object as the lParam of WM_INITDIALOG. Messages that arrive before
  // that one find no object and are left to the default handling.
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr ? self->handle(dialog, message, wParam, lParam) : FALSE;
  }

 private:
  INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void initialise(HWND dialog);
  void placeLog();
  void setJobDirectory(const std::string& directory);
  void showPrinterLabel() { setControlText(dialog_, kPrinterLabelId, printerLabel(printer_)); }
  bool command(WPARAM id);
  void print();
  void exit();
  void selectFile();
  void selectPrinter();
  void formatClicked(int id);
  void usage();
  void jobEnded();
  std::string layoutOptionFromRadios() const;
  void settingsNotStored() { log_.message("The settings cannot be stored in %s.", kSettingsKeyName); }

  // Called for each job, so every WorkerJob gets a spooler of its own.
  std::function<std::unique_ptr<Spooler>()> makeSpooler_;
  HWND dialog_ = nullptr;
  Win32MessageBoxes boxes_;
  // Must stay below boxes_, since members are constructed in the order they are declared and this
  // one is built from it.
  MessageLog log_{boxes_};
  std::unique_ptr<ListBoxLogView> view_;
  std::unique_ptr<RegistrySettings> settings_;
  PrinterDestination printer_;
  std::string jobDirectory_;
  // Set from print() until jobEnded(); null when no job runs.
  std::unique_ptr<WorkerJob> job_;
  // Set by exit() while a job runs; jobEnded() then closes the hidden dialog.
  bool exitWhenDone_ = false;
};

INT_PTR MainDialog::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initialise(dialog);
      return TRUE;  // the focus to the first tab stop, Print
    case WM_SIZE:
      placeLog();
      return TRUE;
    case WM_COMMAND:
      return command(wParam) ? TRUE : FALSE;
    case WM_SETCURSOR:
      // Working in the background while a job runs: the dialog still answers.
      if (job_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        // A dialog procedure's return value only says that the message was handled; the result
        // itself goes here. TRUE stops Windows from setting its own cursor over this one.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case kJobLineMessage:
      if (auto line = takeLine(lParam); line && view_) addToList(*view_, *line);
      return TRUE;
    case kJobDeleteMessage:
      if (view_) view_->deleteOldest();
      return TRUE;
    case kJobBoxMessage:
      if (auto box = takeBox(lParam)) boxes_.show(*box);
      return TRUE;
    case kJobEndedMessage:
      jobEnded();
      return TRUE;
    default:
      return FALSE;
  }
}

// The order matters: dialog_ comes first because the helpers reach the controls through it, and
// the log is bound to its view before settingsNotStored() or usage() writes to it.
void MainDialog::initialise(HWND dialog) {
  dialog_ = dialog;
  boxes_.setOwner(dialog);
  setDialogIcon(dialog);
  placeLog();
  SetWindowTextW(dialog, utf16(caption()).c_str());
  setJobDirectory(currentDirectory());
  view_ = std::make_unique<ListBoxLogView>(GetDlgItem(dialog, kLogId));
  log_.bind(view_.get());
  // Any number of file names; the option text as the job takes it.
  SendDlgItemMessageW(dialog, kFileNameId, EM_SETLIMITTEXT, 0, 0);
  SendDlgItemMessageW(dialog, kOptionId, EM_SETLIMITTEXT, dialogrules::kOptionTextMax, 0);
  printer_ = defaultPrinter();
  showPrinterLabel();

  settings_ = std::make_unique<RegistrySettings>();
  int format = dialogrules::kFirstStartFormat;
  // Without the registry key the dialog still works, with the first-start format and the option
  // field as the template leaves it.
  if (settings_->isOpen()) {
    format = dialogrules::formatFromStored(settings_->format());
    if (auto option = settings_->option()) setControlText(dialog, kOptionId, dialogrules::optionFromStored(*option));
  } else {
    settingsNotStored();
  }
  CheckRadioButton(dialog, kFirstRadioId, kLastRadioId, format);
  usage();
}

void MainDialog::placeLog() {
  if (dialog_ == nullptr) return;  // a size before the initialisation
  HWND list = GetDlgItem(dialog_, kLogId);
  if (list == nullptr) return;
  // The list's top as the template places it, at the dialog's present
  // font and DPI.
  RECT top{0, findControl(kLogId)->y, 0, 0};
  // Turns dialog units into pixels: 8 vertical units are one character height of the dialog's
  // font.
  MapDialogRect(dialog_, &top);
  RECT client;
  GetClientRect(dialog_, &client);
  const dialogrules::Place place = dialogrules::logPlace(client.right, client.bottom, top.top);
  SetWindowPos(list, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// jobDirectory_ keeps the plain path for the job, and only the shown text is altered. "C:" is
// shown as "C:\", and "A&B" becomes "A&&B"; the search resumes two characters on, past the pair,
// or it would double the same "&" for ever.
void MainDialog::setJobDirectory(const std::string& directory) {
  jobDirectory_ = directory;
  std::string shown = directory.size() == 2 && directory[1] == ':' ? directory + "\\" : directory;
  // A caption's "&" would be a mnemonic.
  for (std::size_t at = shown.find('&'); at != std::string::npos; at = shown.find('&', at + 2)) shown.insert(at, "&");
  setControlText(dialog_, kFileNameGroupId, shown);
}

bool MainDialog::command(WPARAM id) {
  // The whole parameter: a notification other than a click is no command.
  const int command = static_cast<int>(id);
  if (command == kPrintId) {
    print();
  } else if (command == kExitId || command == IDCANCEL) {
    exit();
  } else if (command == kSelectFileId) {
    selectFile();
  } else if (command == kSelectPrinterId) {
    selectPrinter();
  } else if (command == kUsageId) {
    usage();
  } else if ((command >= kFirstRadioId && command <= 1016) || command == kLastRadioId) {
    formatClicked(command);
  } else {
    return false;
  }
  return true;
}

// The first checked button in the order of layoutChoices decides; with none checked, the default
// layout is used.
std::string MainDialog::layoutOptionFromRadios() const {
  for (const LayoutChoice& choice : layoutChoices)
    if (IsDlgButtonChecked(dialog_, choice.radioId) == BST_CHECKED) return choice.option;
  return kDefaultLayoutOption;
}

// Works as a toggle on job_. The checks that can refuse a request come before the job is made, so
// after an early return the button still says Print and the fields can be corrected.
void MainDialog::print() {
  // While a job runs, the button cancels it.
  if (job_) {
    job_->cancel();
    // Disabled so that a cancel is asked for once; jobEnded() enables the button again.
    EnableWindow(GetDlgItem(dialog_, kPrintId), FALSE);
    return;
  }
  PrintJobRequest request;
  request.fileText = controlText(dialog_, kFileNameId);
  if (dialogrules::namesNoFile(request.fileText)) {
    boxes_.show(MessageBoxRequest{texts::selectFileName, caption(), BoxIcon::error, true});
    return;
  }
  request.layoutOption = layoutOptionFromRadios();
  request.optionText = dialogrules::optionFieldText(controlText(dialog_, kOptionId));
  request.directory = jobDirectory_;
  // A wrong option is found before a job is opened on the spooler: its box
  // says what is wrong, the log names it, and nothing is sent.
  if (request.layoutOption != kPassThroughOption) {
    // The pass-through choice skips this check, so its option text goes on unexamined.
    const std::string wrong = dialogrules::firstWrongOption(request.optionText);
    if (!wrong.empty()) {
      checkOptions(wrong, boxes_);
      log_.message("The option %s is not one of the formatter's: nothing was printed.", wrong.c_str());
      return;
    }
  }
  log_.message("Printing %s on %s.", request.fileText.c_str(),
               printer_.name.empty() ? "the default printer" : printer_.name.c_str());
  // The dialog's handle goes along as the window the job's messages are sent to. The request is
  // moved from here, so the log line above has to read it first.
  job_ = std::make_unique<WorkerJob>(dialog_, makeSpooler_(), std::move(request), printer_);
  SetDlgItemTextW(dialog_, kPrintId, L"&Cancel");
}

// The closing line is put together from what job_ holds, so the job is released only after it. The
// button is then restored, and a dialog hidden by exit() is ended here.
void MainDialog::jobEnded() {
  if (!job_) return;
  const PrintJobResult& result = job_->finish();
  // Printed on which printer (its pages), or why not.
  log_.line(jobEndLine(job_->request().fileText, job_->printer().name, result));
  job_.reset();
  SetDlgItemTextW(dialog_, kPrintId, L"&Print");
  EnableWindow(GetDlgItem(dialog_, kPrintId), TRUE);
  if (exitWhenDone_) EndDialog(dialog_, 0);
}

void MainDialog::exit() {
  // The option text is stored only on leaving, while the format is stored at each click. A failure
  // is shown in a box because a log line would go with the window.
  if (settings_ && settings_->isOpen()) {
    if (!settings_->storeOption(dialogrules::optionFieldText(controlText(dialog_, kOptionId))))
      boxes_.showCaptionBox(std::string("The settings cannot be stored in ") + kSettingsKeyName + ".");
    settings_->close();
  }
  // A job still being sent is not thrown away: the window goes, and the
  // program ends with the job.
  if (job_) {
    exitWhenDone_ = true;
    ShowWindow(dialog_, SW_HIDE);
    return;
  }
  EndDialog(dialog_, 0);
}

// A cancelled chooser leaves both the directory and the file names as they were. On success the
// two are replaced together, since the names belong to that directory.
void MainDialog::selectFile() {
  const FileSelection selection = chooseFiles(dialog_, jobDirectory_);
  if (!selection.ok) return;
  setJobDirectory(selection.directory);
  setControlText(dialog_, kFileNameId, selection.names);
}

// Without a choice printer_ stays as it was, and the label is merely written again.
void MainDialog::selectPrinter() {
  if (auto chosen = choosePrinter(dialog_, printer_)) printer_ = *chosen;
  showPrinterLabel();
}

void MainDialog::formatClicked(int id) {
  // Checks this button and clears the others in the range of ids.
  CheckRadioButton(dialog_, kFirstRadioId, kLastRadioId, id);
  if (settings_ && settings_->isOpen() && !settings_->storeFormat(id)) settingsNotStored();
}

void MainDialog::usage() {
  // Adapts the log to what printUsage writes to, so the usage text appears in the list.
  LogMessageDestination messages(log_);
  printUsage(messages);
}

}  // namespace

void setDialogIcon(HWND dialog) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // LR_SHARED leaves the icons to the system, so they are not destroyed here. One that cannot be
  // loaded is passed over.
  for (auto [which, width, height] : {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
    auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kWindowIconId), IMAGE_ICON,
                                              GetSystemMetrics(width), GetSystemMetrics(height), LR_SHARED));
    if (icon != nullptr) SendMessageW(dialog, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
  }
}

int runMainDialog(HINSTANCE instance, std::function<std::unique_ptr<Spooler>()> makeSpooler) {
  // May live on the stack because DialogBoxParamW returns only once the dialog has ended, so the
  // pointer kept in the window stays valid until then.
  MainDialog dialog(std::move(makeSpooler));
  DialogBoxParamW(instance, MAKEINTRESOURCEW(kDialogTemplateId), nullptr, MainDialog::procedure,
                  reinterpret_cast<LPARAM>(&dialog));
  return 0;
}

}  // namespace tavox::win32
