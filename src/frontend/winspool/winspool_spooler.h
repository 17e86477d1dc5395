// The spooler on Windows, through winspool: the document spooled with
// datatype "RAW", past the printer's driver, to its port; a printer whose
// driver does not take PostScript is refused before any byte. How each
// call maps onto winspool is in frontend/spooler.h. Texts are UTF-8 here,
// UTF-16 to the system.
#pragma once

#include <string>
#include <vector>

#include "frontend/printer_destination.h"
#include "frontend/spooler.h"

namespace tavox {

class WinspoolSpooler : public Spooler {
 public:
  KindAnswer queueKind(const std::string& destination, const std::atomic<bool>* cancel) override;
  Opened open(const std::string& destination, const SpoolRequest& request) override;
};

struct WindowsPrinter {
  std::string name;
  std::string driver;
  std::string port;
  bool isDefault = false;
  // The driver stands where CUPS has the make and model, the port where it
  // has the device URI.
  PrinterDestination printer() const { return {name, driver, port}; }
};

// The printers of this computer and its connections (EnumPrintersW), the
// default one marked.
std::vector<WindowsPrinter> windowsPrinters();
// The user's default printer (GetDefaultPrinterW); empty when there is none.
std::string windowsDefaultPrinter();
// The system's words for a Windows error code (FormatMessageW), without the
// line end; "error N" when it has none.
std::string windowsErrorText(unsigned long code);

}  // namespace tavox
