/*
 * Finds the user's default printer, or lets the user pick one in the print-setup dialog, and
 * returns it as a PrinterDestination. Both ways end in knownPrinter, which looks the name up in
 * the spooler's own list, so driver and port come from there when the printer is listed. The
 * current printer goes into the dialog, and the choice comes back, as a DEVNAMES block in global
 * memory.
 */
#include "frontend/win32/printer_chooser.h"

#include <commdlg.h>

#include <cstring>
#include <string>

#include "frontend/utf16.h"
#include "frontend/winspool/winspool_spooler.h"

namespace tavox::win32 {

namespace {

// The printer of this name as the spooler lists it: its driver and port.
PrinterDestination knownPrinter(const std::string& name, PrinterDestination fallback) {
  // The match is exact, case included; a name the list lacks gives the caller's fallback
  // unchanged.
  for (const WindowsPrinter& printer : windowsPrinters())
    if (printer.name == name) return printer.printer();
  return fallback;
}

// The wait cursor while the spooler is asked.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// A DEVNAMES block of the current printer, as the dialog takes it: the
// offsets count characters from the block's start.
HGLOBAL deviceNames(const PrinterDestination& printer) {
  const std::wstring driver = utf16(printer.makeAndModel), device = utf16(printer.name), port = utf16(printer.uri);
  const std::size_t header = sizeof(DEVNAMES) / sizeof(wchar_t);
  // Room for the four WORDs of the header and three terminated texts: with driver "PS", device
  // "Lab" and port "LPT1:" the offsets are 4, 7 and 11, and the block is 17 characters long.
  const std::size_t characters = header + driver.size() + 1 + device.size() + 1 + port.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, characters * sizeof(wchar_t));
  if (block == nullptr) return nullptr;
  auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
  auto* text = reinterpret_cast<wchar_t*>(names);
  names->wDriverOffset = static_cast<WORD>(header);
  names->wDeviceOffset = static_cast<WORD>(names->wDriverOffset + driver.size() + 1);
  names->wOutputOffset = static_cast<WORD>(names->wDeviceOffset + device.size() + 1);
  std::memcpy(text + names->wDriverOffset, driver.c_str(), (driver.size() + 1) * sizeof(wchar_t));
  std::memcpy(text + names->wDeviceOffset, device.c_str(), (device.size() + 1) * sizeof(wchar_t));
  std::memcpy(text + names->wOutputOffset, port.c_str(), (port.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  return block;
}

}  // namespace

PrinterDestination defaultPrinter() {
  WaitCursor wait;
  const std::string name = windowsDefaultPrinter();
  return name.empty() ? PrinterDestination{} : knownPrinter(name, {name, "", ""});
}

std::optional<PrinterDestination> choosePrinter(HWND owner, const PrinterDestination& current) {
  PRINTDLGW setup{};
  setup.lStructSize = sizeof setup;
  setup.hwndOwner = owner;
  setup.Flags = PD_PRINTSETUP;
  if (!current.name.empty()) setup.hDevNames = deviceNames(current);
  std::optional<PrinterDestination> chosen;
  // False on Cancel and on an error alike; chosen then stays empty and the blocks below are still
  // freed.
  if (PrintDlgW(&setup) && setup.hDevNames != nullptr) {
    if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(setup.hDevNames))) {
      const auto* text = reinterpret_cast<const wchar_t*>(names);
      const PrinterDestination given{utf8(text + names->wDeviceOffset), utf8(text + names->wDriverOffset),
                                     utf8(text + names->wOutputOffset)};
      GlobalUnlock(setup.hDevNames);
      WaitCursor wait;
      chosen = knownPrinter(given.name, given);
    }
  }
  // The dialog may have replaced or added these blocks, so what is freed is what setup holds now,
  // not what was passed in.
  if (setup.hDevMode != nullptr) GlobalFree(setup.hDevMode);
  if (setup.hDevNames != nullptr) GlobalFree(setup.hDevNames);
  return chosen;
}

}  // namespace tavox::win32
