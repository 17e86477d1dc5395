// Reads the running Windows dialog from outside, for the dialog's test
// (tests/windows/dialog.sh drives it with xdotool; this says what it shows):
//
//   dialog_probe DESKTOP state   the checked format, the option and file-name fields
//                        (and how many characters the latter takes),
//                        the file-name frame's caption, the printer label and
//                        every line of the log, one per line
//   dialog_probe DESKTOP boxes   the text of each message box up, titled with the
//                        caption, one per line
//   dialog_probe DESKTOP place ID   where the control is on the screen:
//                        LEFT TOP WIDTH HEIGHT (the dialog itself for 0)
//   dialog_probe DESKTOP resize WIDTH HEIGHT   the dialog's window sized so
//
// DESKTOP is the name of the Wine desktop the dialog runs in. Status 1 when
// the dialog is not found there.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "frontend/dialog_template.h"
#include "frontend/message_box.h"
#include "frontend/utf16.h"

namespace {

using namespace tavox::gui;

void print(const std::string& line) {
  DWORD written = 0;
  const std::string text = line + "\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The text as the window itself gives it (GetWindowTextW would give only
// the caption the system keeps for another process's window).
std::string windowText(HWND window) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  text.resize(static_cast<std::size_t>(copied));
  return tavox::utf8(text);
}

// The caption's windows: the dialog (it has the Print button) and the boxes.
struct Found {
  std::wstring title;
  HWND dialog = nullptr;
  std::vector<HWND> boxes;
};

BOOL CALLBACK collect(HWND window, LPARAM data) {
  auto& found = *reinterpret_cast<Found*>(data);
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (std::wcscmp(className, L"#32770") != 0 || tavox::utf16(windowText(window)) != found.title) return TRUE;
  if (GetDlgItem(window, kPrintId) != nullptr) found.dialog = window;
  else found.boxes.push_back(window);  // (a window of another desktop never counts as visible)
  return TRUE;
}

BOOL CALLBACK printStatic(HWND child, LPARAM) {
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  const std::string text = windowText(child);
  if (_wcsicmp(className, L"Static") == 0 && !text.empty()) print("box " + text);
  return TRUE;
}

int state(HWND dialog) {
  std::string format = "none";
  for (int id = kFirstRadioId; id <= kLastRadioId; ++id)
    if (GetDlgItem(dialog, id) != nullptr && IsDlgButtonChecked(dialog, id) == BST_CHECKED) format = std::to_string(id);
  print("format " + format);
  print("option " + windowText(GetDlgItem(dialog, kOptionId)));
  print("files " + windowText(GetDlgItem(dialog, kFileNameId)));
  DWORD_PTR limit = 0;
  SendMessageTimeoutW(GetDlgItem(dialog, kFileNameId), EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, 5000, &limit);
  print("files limit " + std::to_string(limit));
  print("directory " + windowText(GetDlgItem(dialog, kFileNameGroupId)));
  print("printer " + windowText(GetDlgItem(dialog, kPrinterLabelId)));
  print("print button " + windowText(GetDlgItem(dialog, kPrintId)));
  HWND list = GetDlgItem(dialog, kLogId);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring line(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    line.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
    print("log " + tavox::utf8(line));
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Found found;
  found.title = tavox::utf16(tavox::caption());
  HDESK desktop = argc > 1 ? OpenDesktopW(argv[1], 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE) : nullptr;
  if (desktop == nullptr) {
    print("no desktop");
    return 1;
  }
  EnumDesktopWindows(desktop, collect, reinterpret_cast<LPARAM>(&found));
  if (found.dialog == nullptr) {
    print("no dialog");
    return 1;
  }
  if (argc > 3 && std::wcscmp(argv[2], L"place") == 0) {
    const int id = _wtoi(argv[3]);
    RECT place;
    if (!GetWindowRect(id == 0 ? found.dialog : GetDlgItem(found.dialog, id), &place)) return 1;
    print(std::to_string(place.left) + " " + std::to_string(place.top) + " " + std::to_string(place.right - place.left) +
          " " + std::to_string(place.bottom - place.top));
    return 0;
  }
  if (argc > 4 && std::wcscmp(argv[2], L"resize") == 0)
    return SetWindowPos(found.dialog, nullptr, 0, 0, _wtoi(argv[3]), _wtoi(argv[4]), SWP_NOMOVE | SWP_NOZORDER) ? 0 : 1;
  if (argc > 2 && std::wcscmp(argv[2], L"boxes") == 0) {
    for (HWND box : found.boxes) EnumChildWindows(box, printStatic, 0);
    return 0;
  }
  return state(found.dialog);
}
