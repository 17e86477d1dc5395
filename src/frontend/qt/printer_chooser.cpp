/*
 * Shows a list of print destinations in a modal dialog and hands back the one confirmed. Each
 * destination becomes one row, in the order of the vector, and the row number is the only link
 * back from the list to the data. The selection decides both whether OK is enabled and what is
 * returned.
 */
#include "frontend/qt/printer_chooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "frontend/message_box.h"
#include "frontend/printer_destination.h"
#include "frontend/failure_words.h"

namespace tavox::gui {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PrinterChooser::PrinterChooser(std::vector<CupsDestination> destinations, const std::string& current,
                               const std::string& server, bool serverReachable, QWidget* parent)
    : QDialog(parent), destinations_(std::move(destinations)) {
  setWindowTitle(text(caption()));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(this);
  // Plain text, so that a server name is never read as markup.
  heading->setTextFormat(Qt::PlainText);
  heading->setObjectName(QStringLiteral("heading"));
  layout->addWidget(heading);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("printers"));
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({tr("Printer"), tr("Make and model"), tr("Device")});
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);
  heading->setBuddy(list_);
  // Rows must keep the vector's order, since selected() uses the row as an index: sorting the list
  // would return the wrong destination.
  for (const CupsDestination& d : destinations_) {
    QString name = text(d.name);
    if (d.isDefault) name += tr(" (default)");
    auto* item = new QTreeWidgetItem(list_, {name, text(d.makeAndModel), text(d.deviceUri)});
    // Compares the bare queue name, not the shown text with its default mark. When no name
    // matches, nothing is selected and OK starts disabled.
    if (d.name == current) {
      list_->setCurrentItem(item);
      item->setSelected(true);
    }
  }
  if (list_->currentItem() != nullptr) list_->scrollToItem(list_->currentItem());
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(list_);
  heading->setWordWrap(true);
  // The reachable flag matters only for an empty list; with destinations to show, the usual
  // heading appears either way.
  if (destinations_.empty() && !serverReachable)
    heading->setText(text(unreachableServerAdvice(server)));
  else if (destinations_.empty())
    heading->setText(tr("The CUPS server %1 knows no printer.").arg(text(server)));
  else
    heading->setText(tr("&Printers of the CUPS server %1:").arg(text(server)));

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &PrinterChooser::updateButtons);
  // Activating a row accepts the dialog without the OK button, so the selection is checked here
  // too.
  connect(list_, &QTreeWidget::itemActivated, this, [this] {
    if (selected() != nullptr) accept();
  });
  // The rows were selected before the signal was connected, so the button's first state has to be
  // set by hand.
  updateButtons();
  resize(sizeHint().expandedTo(QSize(480, 240)));
  list_->setFocus();
}

// The pointer leads into destinations_ and is good only as long as the dialog lives.
const CupsDestination* PrinterChooser::selected() const {
  const QList<QTreeWidgetItem*> items = list_->selectedItems();
  if (items.isEmpty()) return nullptr;
  int row = list_->indexOfTopLevelItem(items.first());
  if (row < 0 || row >= static_cast<int>(destinations_.size())) return nullptr;
  return &destinations_[static_cast<std::size_t>(row)];
}

void PrinterChooser::updateButtons() { buttons_->button(QDialogButtonBox::Ok)->setEnabled(selected() != nullptr); }

std::optional<PrinterDestination> choosePrinter(QWidget* owner, const std::vector<CupsDestination>& destinations,
                                                const std::string& current, const std::string& server,
                                                bool serverReachable) {
  PrinterChooser chooser(destinations, current, server, serverReachable, owner);
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  const CupsDestination* chosen = chooser.selected();
  if (chosen == nullptr) return std::nullopt;
  // The result is made while the chooser, which owns the chosen entry, still exists.
  return chosen->printer();
}

}  // namespace tavox::gui
