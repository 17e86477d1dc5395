// The printer: the user's default one at the start, another chosen in
// Windows' print-setup dialog (PrintDlgW), each with the driver and the
// port that the printer label shows.
#pragma once

#include <windows.h>

#include <optional>

#include "frontend/printer_destination.h"

namespace tavox::win32 {

// The default printer with its driver and port; an empty name when there
// is none.
PrinterDestination defaultPrinter();

// The print-setup dialog with `current` selected; none when it is cancelled.
std::optional<PrinterDestination> choosePrinter(HWND owner, const PrinterDestination& current);

}  // namespace tavox::win32
