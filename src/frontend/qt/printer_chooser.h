// The printer chooser: a small dialog listing the CUPS destinations (queue,
// make and model, device URI) with the current printer selected. OK (or a
// double click) makes the selected destination the current printer; Cancel
// changes nothing.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "frontend/spool/cups_spooler.h"

class QDialogButtonBox;
class QTreeWidget;

namespace tavox::gui {

class PrinterChooser : public QDialog {
  Q_OBJECT

 public:
  // `server` names the CUPS server for the words shown when it lists
  // nothing: that it knows no printer, or that it cannot be reached.
  PrinterChooser(std::vector<CupsDestination> destinations, const std::string& current, const std::string& server,
                 bool serverReachable, QWidget* parent);
  // The selected destination, or null.
  const CupsDestination* selected() const;

 private:
  void updateButtons();
  std::vector<CupsDestination> destinations_;
  QTreeWidget* list_;
  QDialogButtonBox* buttons_;
};

// Runs the chooser over `destinations`, `current` (a queue name) selected;
// the destination the user confirms, none when they did not.
std::optional<PrinterDestination> choosePrinter(QWidget* owner, const std::vector<CupsDestination>& destinations,
                                                const std::string& current, const std::string& server,
                                                bool serverReachable = true);

}  // namespace tavox::gui
