/*
 * Keeps one printer for the whole process, filled by scanning a comma-separated entry or from
 * three given strings, and read back through bounded copies into the caller's buffers. No lock
 * guards it, so one thread must not change it while another reads.
 */
#include "frontend/printer_info.h"

#include <cstring>

namespace tavox {

namespace {

constexpr std::size_t kEntryBytes = 256;
constexpr std::size_t kFieldMax = 128;

// size counts the terminator, so at most size - 1 characters are copied; with size 0 the buffer is
// not touched.
char* copyField(const std::optional<std::string>& field, char* buffer, std::size_t size) {
  if (size == 0) return buffer;
  std::size_t n = 0;
  if (field) {
    n = field->size() < size - 1 ? field->size() : size - 1;
    std::memcpy(buffer, field->data(), n);
  }
  buffer[n] = '\0';
  return buffer;
}

}  // namespace

PrinterInfo& printerInfo() {
  static PrinterInfo info;
  return info;
}

PrinterInfo scanPrinterEntry(std::string_view entry) {
  if (entry.size() > kEntryBytes - 1) entry = entry.substr(0, kEntryBytes - 1);
  std::string fields[3];
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {  // the literal comma before the field
      // A field cut at 128 characters is followed by its own next character instead of a comma, so
      // the scan ends here and the later fields stay empty.
      if (at >= entry.size() || entry[at] != ',') break;
      ++at;
    }
    std::size_t end = at;
    while (end < entry.size() && entry[end] != ',' && end - at < kFieldMax) ++end;
    if (end == at) break;  // an empty field ends the scan
    fields[i] = std::string(entry.substr(at, end - at));
    at = end;
  }
  // Fields the scan did not reach hold empty strings here, while releasePrinterInfo leaves them
  // without a value.
  return PrinterInfo{fields[0], fields[1], fields[2]};
}

void loadDefaultPrinter(std::string_view entry) { printerInfo() = scanPrinterEntry(entry); }

void setPrinter(std::string_view device, std::string_view driver, std::string_view port) {
  PrinterInfo& info = printerInfo();
  info.device = std::string(device);
  info.driver = std::string(driver);
  info.port = std::string(port);
}

void releasePrinterInfo() { printerInfo() = PrinterInfo{}; }

char* copyDevice(char* buffer, std::size_t size) { return copyField(printerInfo().device, buffer, size); }
char* copyDriver(char* buffer, std::size_t size) { return copyField(printerInfo().driver, buffer, size); }
char* copyPort(char* buffer, std::size_t size) { return copyField(printerInfo().port, buffer, size); }

std::string printerLabel(const PrinterInfo& info) {
  char device[128], driver[128], port[128];
  // A scanned field may have 128 characters; this buffer keeps 127 of them.
  copyField(info.device, device, sizeof device);
  copyField(info.driver, driver, sizeof driver);
  copyField(info.port, port, sizeof port);
  // "%s (%s) on %s" into 256 bytes.
  std::string label = std::string(device) + " (" + driver + ") on " + port;
  if (label.size() > 255) label.resize(255);
  return label;
}

}  // namespace tavox
