/*
 * Builds the printer label by cutting each field, joining them and cutting the whole.
 */
#include "frontend/printer_destination.h"

namespace tavox {

namespace {

constexpr std::size_t kFieldMax = 127;
constexpr std::size_t kLabelMax = 255;

std::string field(const std::string& text) { return text.substr(0, kFieldMax); }

}  // namespace

std::string printerLabel(const PrinterDestination& printer) {
  std::string label = field(printer.name) + " (" + field(printer.makeAndModel) + ") on " + field(printer.uri);
  // Three full fields make 381 + 7 = 388 bytes, so the URI loses its end.
  if (label.size() > kLabelMax) label.resize(kLabelMax);
  return label;
}

}  // namespace tavox
