// The current printer: device, driver and port strings, the scan
// of the default printer entry "device,driver,port", and the label.
//
// On Linux the entry is built from the CUPS default destination (see
// spool/cups_spooler.h): device = queue name, driver = printer-make-and-model,
// port = device-uri.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavox {

struct PrinterInfo {
  std::optional<std::string> device;
  std::optional<std::string> driver;
  std::optional<std::string> port;
};

// The process's printer.
PrinterInfo& printerInfo();

// The three fields of an entry by the scan "%128[^,],%128[^,],%128[^,]": each
// field is the run of characters up to the next comma, at most 128; the scan
// stops at the first empty field or missing comma, the rest stay empty. The
// entry itself is taken as read into a 256-byte buffer (at most 255 characters).
PrinterInfo scanPrinterEntry(std::string_view entry);

// Fills the process's printer from a default printer entry (",,," when there
// is no default printer).
void loadDefaultPrinter(std::string_view entry);
// Replaces the three strings (a confirmed printer choice).
void setPrinter(std::string_view device, std::string_view driver, std::string_view port);
void releasePrinterInfo();

// At most size - 1 characters and a terminator; a field that is none gives
// an empty text. Return the buffer.
char* copyDevice(char* buffer, std::size_t size);
char* copyDriver(char* buffer, std::size_t size);
char* copyPort(char* buffer, std::size_t size);

// "%s (%s) on %s" of the three fields, each at most 127 characters, the whole
// at most 255: the text of the printer label.
std::string printerLabel(const PrinterInfo& info = printerInfo());

}  // namespace tavox
