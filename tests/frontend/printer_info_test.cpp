// The current printer: the scan of the default entry, the copy
// operations and the label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/printer_info.h"

namespace tavox {
namespace {

// The loaded printer is state shared by these tests, so each one releases it at its end and the
// next starts with none.
TEST(PrinterInfo, ScanOfTheDefaultEntry) {
  const std::string f130(130, 'P'), f128(128, 'P');
  struct Case {
    std::string entry;
    std::string device, driver, port, label;
  };
  // An empty field ends the scan, so "P,,LPT1:" loses its port too. A device name of 130
  // characters is cut to 128 and also ends it, while one of exactly 128 is still followed by its
  // comma and the scan goes on. In the last row 120 + 1 + 120 + 1 = 242 characters leave 13 of 255
  // for the port.
  const std::vector<Case> cases = {
      {"Laser 1,winspool,LPT1:", "Laser 1", "winspool", "LPT1:", "Laser 1 (winspool) on LPT1:"},
      {"P,,LPT1:", "P", "", "", "P () on "},
      {",,,", "", "", "", " () on "},
      {"", "", "", "", " () on "},
      {"a", "a", "", "", "a () on "},
      {"a,b", "a", "b", "", "a (b) on "},
      {"a,b,", "a", "b", "", "a (b) on "},
      {"a,b,c,d", "a", "b", "c", "a (b) on c"},
      {",b,c", "", "", "", " () on "},
      {f130 + ",drv,port", f128, "", "", std::string(127, 'P') + " () on "},
      {f128 + ",drv,port", f128, "drv", "port", std::string(127, 'P') + " (drv) on port"},
      {"q,Local Raw Printer,copy:/tmp/x.bin", "q", "Local Raw Printer", "copy:/tmp/x.bin",
       "q (Local Raw Printer) on copy:/tmp/x.bin"},
      // The entry is read into 256 bytes: at most 255 characters of it.
      {std::string(120, 'd') + "," + std::string(120, 'r') + "," + std::string(120, 'p'), std::string(120, 'd'),
       std::string(120, 'r'), std::string(13, 'p'), ""},
  };
  for (const Case& c : cases) {
    loadDefaultPrinter(c.entry);
    const PrinterInfo& info = printerInfo();
    // The fields are optionals, so this must stop the test before an empty one is dereferenced
    // below.
    ASSERT_TRUE(info.device && info.driver && info.port) << c.entry;
    EXPECT_EQ(*info.device, c.device) << c.entry;
    EXPECT_EQ(*info.driver, c.driver) << c.entry;
    EXPECT_EQ(*info.port, c.port) << c.entry;
    // An empty label in the table means that the label is not checked for that row.
    if (!c.label.empty()) {
      EXPECT_EQ(printerLabel(), c.label) << c.entry;
    }
  }
  releasePrinterInfo();
}

TEST(PrinterInfo, CopyOperations) {
  loadDefaultPrinter("Laser 1,winspool,LPT1:");
  char buffer[8] = "unset";
  EXPECT_STREQ(copyDevice(buffer, sizeof buffer), "Laser 1");
  // The size counts the terminator: 4 leaves room for three characters, 1 for none.
  EXPECT_STREQ(copyDevice(buffer, 4), "Las");
  EXPECT_STREQ(copyDriver(buffer, 1), "");
  EXPECT_STREQ(copyPort(buffer, sizeof buffer), "LPT1:");
  buffer[0] = 'u';
  copyPort(buffer, 0);  // no room: untouched
  EXPECT_EQ(buffer[0], 'u');
  releasePrinterInfo();
  EXPECT_FALSE(printerInfo().device.has_value());
  EXPECT_STREQ(copyDevice(buffer, sizeof buffer), "");  // none gives an empty text
  EXPECT_STREQ(copyPort(buffer, sizeof buffer), "");
  EXPECT_EQ(printerLabel(), " () on ");
}

TEST(PrinterInfo, ChosenPrinterReplacesTheStrings) {
  loadDefaultPrinter("a,b,c");
  // No release comes between, so the second call has to replace all three strings.
  setPrinter("other", "Generic PostScript", "ipp://localhost/printers/other");
  EXPECT_EQ(printerLabel(), "other (Generic PostScript) on ipp://localhost/printers/other");
  char device[128];
  EXPECT_STREQ(copyDevice(device, sizeof device), "other");
  releasePrinterInfo();
}

TEST(PrinterInfo, LabelIsCutTo255Characters) {
  setPrinter(std::string(200, 'd'), std::string(200, 'r'), std::string(200, 'p'));
  std::string label = printerLabel();
  EXPECT_EQ(label.size(), 255u);
  // 127 bytes of device and " (" make 129, which leaves 126 of the 255 for the driver and none for
  // the port.
  EXPECT_EQ(label.substr(0, 129), std::string(127, 'd') + " (");
  releasePrinterInfo();
}

}  // namespace
}  // namespace tavox
