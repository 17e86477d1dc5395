/*
 * Maps the printer option controls to and from three forms: what a queue offers, the JobOptions of
 * a job, and the map of saved values. setOffers rebuilds the boxes and limits for a queue, read()
 * turns the current state into options, and values() and setValues() carry it to and from the map.
 * The first entry of each combo box is the queue's default with empty data; the others hold the
 * value itself as data, so the code compares data and not translated captions. setOffers must run
 * before setValues, because a box can only select entries it already holds.
 */
#include "frontend/qt/job_option_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

#include "base/paper_size.h"
#include "frontend/qt/translation.h"

namespace tavox::gui {

namespace {

// This is also the order in the paper box; a size the queue offers that is not listed here is not
// shown.
constexpr PaperSize kPaperSizes[] = {PaperSize::A4, PaperSize::Letter, PaperSize::A3,
                                     PaperSize::B4, PaperSize::B5,     PaperSize::Legal};

QString paperName(PaperSize size) {
  switch (size) {
    case PaperSize::A4: return QStringLiteral("A4");
    case PaperSize::Letter: return QStringLiteral("Letter");
    case PaperSize::A3: return QStringLiteral("A3");
    case PaperSize::B4: return QStringLiteral("B4 (JIS)");
    case PaperSize::B5: return QStringLiteral("B5 (JIS)");
    case PaperSize::Legal: return QStringLiteral("Legal");
  }
  return QString();
}

QString sidesCaption(const std::string& value) {
  if (value == "one-sided") return uiText("One-sided");
  if (value == "two-sided-long-edge") return uiText("Two-sided, long edge");
  if (value == "two-sided-short-edge") return uiText("Two-sided, short edge");
  return QString::fromStdString(value);
}

bool offered(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// A combo box of the queue's default (no data) and the values given.
void fill(QComboBox* box, const QString& defaultCaption, const std::vector<std::pair<QString, QString>>& items) {
  // Clearing the box drops the selection, so its data is kept and looked up again below.
  const QString kept = box->currentData().toString();
  box->clear();
  box->addItem(defaultCaption, QString());
  for (const auto& [caption, value] : items) box->addItem(caption, value);
  // findData gives -1 for a value no longer offered, and max turns that into 0, the default entry.
  box->setCurrentIndex(std::max(0, box->findData(kept)));
  box->setEnabled(box->count() > 1);
}

void select(QComboBox* box, const QString& value) { box->setCurrentIndex(std::max(0, box->findData(value))); }

QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // The buddy lets the letter after & in the caption move the focus to the control.
  label->setBuddy(buddy);
  return label;
}

}  // namespace

JobOptionRow::JobOptionRow(QWidget* parent) : QGroupBox(uiText("Printer options"), parent) {
  setObjectName(QStringLiteral("jobOptions"));
  copies_ = new QSpinBox(this);
  copies_->setObjectName(QStringLiteral("copies"));
  copies_->setRange(1, 1);
  sides_ = new QComboBox(this);
  sides_->setObjectName(QStringLiteral("sides"));
  pages_ = new QLineEdit(this);
  pages_->setObjectName(QStringLiteral("pages"));
  pages_->setPlaceholderText(uiText("all, or 1-4,7"));
  pages_->setMinimumWidth(pages_->fontMetrics().horizontalAdvance(pages_->placeholderText()) + 16);
  numberUp_ = new QComboBox(this);
  numberUp_->setObjectName(QStringLiteral("numberUp"));
  paper_ = new QComboBox(this);
  paper_->setObjectName(QStringLiteral("paper"));
  collate_ = new QCheckBox(uiText("Co&llate"), this);
  collate_->setObjectName(QStringLiteral("collate"));
  collate_->setChecked(true);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(labelFor(uiText("Cop&ies:"), copies_, this));
  layout->addWidget(copies_);
  layout->addWidget(collate_);
  layout->addSpacing(8);
  layout->addWidget(labelFor(uiText("Pa&ges:"), pages_, this));
  layout->addWidget(pages_, 1);
  layout->addSpacing(8);
  layout->addWidget(labelFor(uiText("Si&des:"), sides_, this));
  layout->addWidget(sides_);
  layout->addSpacing(8);
  layout->addWidget(labelFor(uiText("Per s&heet:"), numberUp_, this));
  layout->addWidget(numberUp_);
  layout->addSpacing(8);
  layout->addWidget(labelFor(uiText("Pape&r:"), paper_, this));
  layout->addWidget(paper_);
  connect(copies_, &QSpinBox::valueChanged, this, &JobOptionRow::updateCollate);
  // Uses all six controls, so it comes after they are made.
  setOffers(QueueOffers{});
}

void JobOptionRow::setOffers(const QueueOffers& offers) {
  // The spin box lowers a count above the new maximum: 5 copies become 2 when the queue allows 2.
  copies_->setRange(1, std::max(1, offers.maxCopies));
  copies_->setEnabled(offers.maxCopies > 1);

  std::vector<std::pair<QString, QString>> sides;
  // This list fixes the order shown, whatever order the queue names its values in.
  for (const char* value : {"one-sided", "two-sided-long-edge", "two-sided-short-edge"})
    if (offered(offers.sides, value)) sides.emplace_back(sidesCaption(value), QString::fromLatin1(value));
  fill(sides_, uiText("Printer default"), sides);

  std::vector<std::pair<QString, QString>> numberUp;
  for (const char* value : {"1", "2", "4", "6", "9", "16"})
    if (offered(offers.numberUp, value)) numberUp.emplace_back(QString::fromLatin1(value), QString::fromLatin1(value));
  fill(numberUp_, uiText("Printer default"), numberUp);

  std::vector<std::pair<QString, QString>> papers;
  for (PaperSize size : kPaperSizes)
    if (offered(offers.media, pwgMediaName(size))) papers.emplace_back(paperName(size), QString::fromLatin1(pwgMediaName(size)));
  const std::optional<PaperSize> queueDefault = paperSizeFromMedia(offers.defaultMedia);
  fill(paper_, queueDefault ? uiText("Printer default (%1)").arg(paperName(*queueDefault)) : uiText("Printer default"),
       papers);

  pages_->setEnabled(offers.pageRanges);
  // read() does not look at whether the field is enabled, so text left here would still go into
  // the job.
  if (!offers.pageRanges) pages_->clear();
  collationOffered_ = offers.collation;
  // Called directly because a changed offer with the same copy count sends no valueChanged.
  updateCollate();
}

// Only the enabled state changes; the check mark stays, and read() reports it even for one copy.
void JobOptionRow::updateCollate() { collate_->setEnabled(collationOffered_ && copies_->value() > 1); }

// The caller must look at problem before using the options: when the page text cannot be parsed,
// options.pages is left as it was and the other options are still filled in.
JobOptionRow::Reading JobOptionRow::read() const {
  Reading reading;
  JobOptions& options = reading.options;
  if (copies_->value() > 1) options.copies = copies_->value();
  options.sides = parseSides(sides_->currentData().toString().toStdString());
  options.numberUp = parseNumberUp(numberUp_->currentData().toString().toStdString());
  const std::string paper = paper_->currentData().toString().toStdString();
  if (!paper.empty()) options.paper = paperSizeFromMedia(paper);
  options.collate = collate_->isChecked();
  const std::string pages = pages_->text().trimmed().toStdString();
  if (!pages.empty()) {
    if (std::optional<std::vector<PageRange>> ranges = parsePageRanges(pages))
      options.pages = *ranges;
    else
      reading.problem = "\"" + pages + "\" as the pages, which names no pages (say 1-4,7)";
  }
  return reading;
}

// The pages are kept as typed, even when read() could not parse them. The keys must match those in
// setValues.
QVariantMap JobOptionRow::values() const {
  return {{QStringLiteral("Copies"), copies_->value()},
          {QStringLiteral("Sides"), sides_->currentData().toString()},
          {QStringLiteral("Pages"), pages_->text()},
          {QStringLiteral("NumberUp"), numberUp_->currentData().toString()},
          {QStringLiteral("Paper"), paper_->currentData().toString()},
          {QStringLiteral("Collate"), collate_->isChecked()}};
}

// Keys missing from the map give one copy, collation on and the defaults elsewhere. The current
// range limits the copies: a saved 10 becomes 3 where the range ends at 3.
void JobOptionRow::setValues(const QVariantMap& values) {
  copies_->setValue(values.value(QStringLiteral("Copies"), 1).toInt());
  select(sides_, values.value(QStringLiteral("Sides")).toString());
  select(numberUp_, values.value(QStringLiteral("NumberUp")).toString());
  select(paper_, values.value(QStringLiteral("Paper")).toString());
  // A disabled field must stay empty, as setOffers left it.
  pages_->setText(pages_->isEnabled() ? values.value(QStringLiteral("Pages")).toString() : QString());
  collate_->setChecked(values.value(QStringLiteral("Collate"), true).toBool());
}

}  // namespace tavox::gui
