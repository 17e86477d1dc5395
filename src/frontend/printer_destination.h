// The printer a job goes to, as the dialog or the command line chose it,
// and the text of the dialog's printer label.
//
// On Linux it is a CUPS destination (see spool/cups_spooler.h): the queue's
// name, its printer-make-and-model and its device-uri.
#pragma once

#include <string>

namespace tavox {

struct PrinterDestination {
  std::string name;          // what the spooler opens; empty: no printer
  std::string makeAndModel;  // shown in the label
  std::string uri;           // where the queue prints: shown in the label and the start failure
};

// "%s (%s) on %s" of name, make and model and URI, each at most 127 bytes,
// the whole at most 255: the text of the printer label.
std::string printerLabel(const PrinterDestination& printer);

}  // namespace tavox
