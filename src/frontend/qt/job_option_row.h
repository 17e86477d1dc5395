// The row of the job's options under the dialog's controls: copies,
// two-sided printing, pages, pages per sheet, paper and collation. Each
// offers what the chosen queue offers; each left at its default is the
// queue's own default, so that a job asks for nothing the user did not.
#pragma once

#include <QGroupBox>
#include <QVariantMap>
#include <optional>
#include <string>

#include "frontend/job_options.h"
#include "frontend/spool/cups_spooler.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace tavox::gui {

class JobOptionRow : public QGroupBox {
  Q_OBJECT

 public:
  explicit JobOptionRow(QWidget* parent);

  // Fills the controls with what the queue offers; the values set that it
  // still offers are kept, the others go back to the default.
  void setOffers(const QueueOffers& offers);

  struct Reading {
    JobOptions options;
    std::optional<std::string> problem;  // the pages field holds no list of pages
  };
  Reading read() const;

  // The values as the settings keep them per printer, and back; a value
  // the queue does not offer is left at the default.
  QVariantMap values() const;
  void setValues(const QVariantMap& values);

  QSpinBox* copies() const { return copies_; }
  QComboBox* sides() const { return sides_; }
  QLineEdit* pages() const { return pages_; }
  QComboBox* numberUp() const { return numberUp_; }
  QComboBox* paper() const { return paper_; }
  QCheckBox* collate() const { return collate_; }

 private:
  void updateCollate();

  QSpinBox* copies_;
  QComboBox* sides_;
  QLineEdit* pages_;
  QComboBox* numberUp_;
  QComboBox* paper_;
  QCheckBox* collate_;
  bool collationOffered_ = false;
};

}  // namespace tavox::gui
