// The printer label of a typed destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/printer_destination.h"

namespace tavox {
namespace {

TEST(PrinterDestination, Label) {
  const std::string p130(130, 'P'), p127(127, 'P');
  struct Case {
    PrinterDestination printer;
    std::string label;
  };
  const std::vector<Case> cases = {
      {{"Laser 1", "winspool", "LPT1:"}, "Laser 1 (winspool) on LPT1:"},
      {{"P", "", ""}, "P () on "},
      {{}, " () on "},  // no printer
      {{"q", "Local Raw Printer", "copy:/tmp/x.bin"}, "q (Local Raw Printer) on copy:/tmp/x.bin"},
      // A field is whole whatever it holds: commas are no separators.
      {{"hp", "HP LaserJet, driverless", "ipp://hp.local/ipp/print"},
       "hp (HP LaserJet, driverless) on ipp://hp.local/ipp/print"},
      // Each field at most 127 bytes.
      {{p130, "drv", "port"}, p127 + " (drv) on port"},
      {{"d", p130, "port"}, "d (" + p127 + ") on port"},
      {{"d", "drv", p130}, "d (drv) on " + p127},
  };
  for (const Case& c : cases) EXPECT_EQ(printerLabel(c.printer), c.label) << c.printer.name;
}

TEST(PrinterDestination, LabelIsCutTo255Characters) {
  const std::string label = printerLabel({std::string(200, 'd'), std::string(200, 'r'), std::string(200, 'p')});
  EXPECT_EQ(label.size(), 255u);
  EXPECT_EQ(label.substr(0, 129), std::string(127, 'd') + " (");
  EXPECT_EQ(label.substr(129), std::string(126, 'r'));
}

}  // namespace
}  // namespace tavox
