/*
 * Reads the stored settings once, at construction, into members that the getters answer from. Each
 * store writes through to the file and reports whether that worked. An unreadable value falls back
 * to its default, and without a writable file the values read remain usable while stores return
 * false.
 */
#include "frontend/qt/settings.h"

#include <QSettings>
#include <QVariant>

namespace tavox::gui {

namespace {

int readFormat(const QSettings& settings) {
  QVariant value = settings.value(QStringLiteral("Format"));
  bool ok = false;
  int id = value.toInt(&ok);
  return ok ? id : kDefaultFormat;
}

QString readOption(const QSettings& settings) {
  QVariant value = settings.value(QStringLiteral("Option"));
  // A text only: a list (a hand-edited "a, b") or anything else counts as
  // unreadable.
  if (value.typeId() != QMetaType::QString) return QString();
  QString text = value.toString();
  // Counts UTF-8 bytes, not characters: the limit is 127, so 64 two-byte characters (128 bytes)
  // are refused.
  if (text.toUtf8().size() > kOptionBytes - 1) return QString();
  return text;
}

QString readPrinter(const QSettings& settings) {
  QVariant value = settings.value(QStringLiteral("Printer"));
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}  // namespace

FrontEndSettings::FrontEndSettings()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvane"),
                                            QStringLiteral("tavox"))) {
  location_ = settings_->fileName();
  if (settings_->status() == QSettings::NoError) {
    format_ = readFormat(*settings_);
    option_ = readOption(*settings_);
    printer_ = readPrinter(*settings_);
    // Groups nest, so each beginGroup needs its endGroup: a missing one would make later keys land
    // under the wrong prefix.
    settings_->beginGroup(QStringLiteral("Printers"));
    for (const QString& queue : settings_->childGroups()) {
      settings_->beginGroup(queue);
      QVariantMap& values = printerOptions_[queue];
      for (const QString& key : settings_->childKeys()) values[key] = settings_->value(key);
      settings_->endGroup();
    }
    settings_->endGroup();
  }
  // Settings that cannot be written are not kept open: nothing is stored
  // until the program ends.
  if (!settings_->isWritable()) settings_.reset();
}

// Defined here because the header only declares QSettings, and unique_ptr needs the full type to
// delete it.
FrontEndSettings::~FrontEndSettings() = default;

bool FrontEndSettings::flush() {
  // setValue alone may leave the change in memory; sync writes it out, so that the status covers
  // this write.
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

bool FrontEndSettings::storeFormat(int id) {
  if (!settings_) return false;
  settings_->setValue(QStringLiteral("Format"), id);
  return flush();
}

bool FrontEndSettings::storeOption(const QString& text) {
  if (!settings_) return false;
  settings_->setValue(QStringLiteral("Option"), text);
  return flush();
}

bool FrontEndSettings::storePrinter(const QString& queue) {
  if (!settings_) return false;
  settings_->setValue(QStringLiteral("Printer"), queue);
  return flush();
}

QVariantMap FrontEndSettings::printerOptions(const QString& queue) const {
  auto it = printerOptions_.find(queue);
  return it == printerOptions_.end() ? QVariantMap() : it->second;
}

bool FrontEndSettings::storePrinterOptions(const QString& queue, const QVariantMap& values) {
  // Kept in memory before the check, so printerOptions() returns the new values for the rest of
  // the run even when they cannot be stored.
  printerOptions_[queue] = values;
  if (!settings_) return false;
  settings_->beginGroup(QStringLiteral("Printers/") + queue);
  for (auto it = values.begin(); it != values.end(); ++it) settings_->setValue(it.key(), it.value());
  settings_->endGroup();
  return flush();
}

// Later stores return false; the values already read stay available.
void FrontEndSettings::close() { settings_.reset(); }

}  // namespace tavox::gui
