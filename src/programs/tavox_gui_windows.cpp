// tavox-gui.exe: the dialog for Windows, made from dialog template 101 (the
// resource generated from the dialog's table) with icon 103; its jobs go
// to the Windows spooler (frontend/win32/main_dialog.h).
//
// tavox-gui.exe --check-template creates the dialog without showing it
// and lists every control of the table as the dialog has it (id, window
// class, caption, place, and whether they are the table's), then the
// dialog's own caption, size, icon and font, and what the manifest asked
// for; status 0 when all of them are as they should be, 1
// otherwise.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "frontend/dialog_template.h"
#include "frontend/win32/main_dialog.h"
#include "frontend/winspool/winspool_spooler.h"

namespace {

using namespace tavox::gui;

// The dialog as made from the template, without its commands.
INT_PTR CALLBACK checkedDialogProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  tavox::win32::setDialogIcon(dialog);
  return TRUE;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string windowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return utf8(text);
}

std::string className(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return utf8(name);
}

const char* expectedClass(ControlKind kind) {
  switch (kind) {
    case ControlKind::edit: return "Edit";
    case ControlKind::listBox: return "ListBox";
    case ControlKind::blackFrame:
    case ControlKind::label: return "Static";
    default: return "Button";
  }
}

void print(const std::string& line) {
  DWORD written = 0;
  const std::string text = line + "\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// A place in dialog units as pixels, each number scaled on its own as
// Windows does when it creates the controls.
RECT pixels(HWND dialog, int x, int y, int width, int height) {
  RECT r{x, y, width, height};
  MapDialogRect(dialog, &r);
  return r;
}

std::string placeText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "x" +
         std::to_string(r.bottom);
}

// What the manifest asks for, as the program got it: the code page of
// the narrow calls, the version of the common controls, and whether the
// process is DPI-aware per monitor.
bool checkManifest() {
  const UINT codePage = GetACP();
  // Common Controls 6 is the side-by-side assembly's comctl32 (Wine's answers
  // 5 to DllGetVersion even so).
  bool controls6 = false;
  if (HMODULE comctl = GetModuleHandleW(L"comctl32.dll")) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(comctl, path.data(), MAX_PATH));
    CharLowerW(path.data());
    controls6 = path.find(L"\\winsxs\\") != std::wstring::npos &&
                path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0.") != std::wstring::npos;
  }
  const bool perMonitor = AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(),
                                                       DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
                          AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(),
                                                       DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  print("code page " + std::to_string(codePage) + ", Common Controls " + (controls6 ? "6" : "not 6") +
        ", DPI awareness " + (perMonitor ? "per monitor" : "not per monitor"));
  return codePage == CP_UTF8 && controls6 && perMonitor;
}

// One control of the table as the dialog has it, printed; whether its
// class, caption and place are the table's.
bool checkControl(HWND dialog, const ControlSpec& spec) {
  HWND control = GetDlgItem(dialog, spec.id);
  if (control == nullptr) {
    print(std::to_string(spec.id) + " missing");
    return false;
  }
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  place.right -= place.left;
  place.bottom -= place.top;
  const RECT expected = pixels(dialog, spec.x, spec.y, spec.width, spec.height);
  const std::string windowClass = className(control), caption = windowText(control);
  const bool ok = _stricmp(windowClass.c_str(), expectedClass(spec.kind)) == 0 && caption == spec.caption &&
                  EqualRect(&place, &expected);
  print(std::to_string(spec.id) + " " + windowClass + " \"" + caption + "\" " + placeText(place) +
        (ok ? "" : " differs from the table: " + std::string(expectedClass(spec.kind)) + " \"" + spec.caption + "\" " +
                       placeText(expected)));
  return ok;
}

// The dialog window itself: as many controls as the table, the table's
// client size, and both icons; printed with the face Windows took for the
// template's font (another when the system has no "ＭＳ Ｐゴシック").
bool checkWindow(HWND dialog, int expectedControls) {
  int controls = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) ++controls;
  RECT client;
  GetClientRect(dialog, &client);
  const RECT size = pixels(dialog, 0, 0, kDialogWidth, kDialogHeight);
  const bool icons = SendMessageW(dialog, WM_GETICON, ICON_BIG, 0) != 0 && SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
  const bool ok = controls == expectedControls && client.right == size.right && client.bottom == size.bottom && icons;
  print("dialog \"" + windowText(dialog) + "\" " + std::to_string(controls) + " controls, client " +
        std::to_string(client.right) + "x" + std::to_string(client.bottom) + (icons ? ", icon " : ", no icon ") +
        std::to_string(kWindowIconId) +
        (ok ? "" : " differs from the table: " + std::to_string(expectedControls) + " controls, " +
                       std::to_string(size.right) + "x" + std::to_string(size.bottom)));
  wchar_t face[LF_FACESIZE] = {};
  if (HDC dc = GetDC(dialog)) {
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
  }
  print("font \"" + utf8(face) + "\"");
  return ok;
}

int checkTemplate(HINSTANCE instance) {
  bool ok = checkManifest();
  HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(kDialogTemplateId), nullptr, checkedDialogProcedure, 0);
  if (dialog == nullptr) {
    print("no dialog from template " + std::to_string(kDialogTemplateId) + ": error " + std::to_string(GetLastError()));
    return 1;
  }
  int onWindows = 0;
  for (const ControlSpec& spec : dialogControls) {
    if (!isOnWindows(spec)) continue;
    ++onWindows;
    if (spec.id != kNoId) ok = checkControl(dialog, spec) && ok;
  }
  ok = checkWindow(dialog, onWindows) && ok;
  DestroyWindow(dialog);
  // Said as well as told by the status, which a Wine desktop does not pass on.
  print(ok ? "the dialog is the table's" : "the dialog differs from the table");
  return ok ? 0 : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  // The controls of Common Controls 6, which the manifest asks for.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (std::wcscmp(commandLine, L"--check-template") == 0) return checkTemplate(instance);
  return tavox::win32::runMainDialog(instance, [] { return std::make_unique<tavox::WinspoolSpooler>(); });
}
