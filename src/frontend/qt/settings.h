// The per-user settings: the checked format (`Format`, the radio button's
// id), the option text (`Option`) and the printer chosen last (`Printer`,
// the CUPS queue name), and the job options of each printer (the group
// `Printers/QUEUE`: Copies, Sides, Pages, NumberUp, Paper, Collate), in
// QSettings(NativeFormat, UserScope, "Orvane", "tavox") - on Windows the
// registry key HKEY_CURRENT_USER\Software\Orvane\tavox, elsewhere
// $XDG_CONFIG_HOME/Orvane/tavox.conf.
#pragma once

#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>

class QSettings;

namespace tavox::gui {

inline constexpr int kDefaultFormat = 1012;
// The option text with its terminator fits in 128 bytes.
inline constexpr int kOptionBytes = 128;

class FrontEndSettings {
 public:
  FrontEndSettings();
  ~FrontEndSettings();
  FrontEndSettings(const FrontEndSettings&) = delete;
  FrontEndSettings& operator=(const FrontEndSettings&) = delete;

  // True while values can be stored: from the start until close(), when the
  // settings file can be written.
  bool isOpen() const { return settings_ != nullptr; }
  // Where the values live, for messages.
  const QString& location() const { return location_; }

  // The stored format; kDefaultFormat when it is missing or no integer.
  int format() const { return format_; }
  // The stored option text; empty when it is missing, not a text, or does
  // not fit in kOptionBytes with its terminator.
  const QString& option() const { return option_; }
  // The queue chosen last; empty when none was chosen or it is no text.
  const QString& printer() const { return printer_; }

  // Store at once (written to the file before returning); nothing when closed.
  // False when the value could not be written.
  bool storeFormat(int id);
  bool storeOption(const QString& text);
  bool storePrinter(const QString& queue);
  // The job options last used on `queue` (empty: none stored), and storing them.
  QVariantMap printerOptions(const QString& queue) const;
  bool storePrinterOptions(const QString& queue, const QVariantMap& values);
  void close();

 private:
  bool flush();
  std::unique_ptr<QSettings> settings_;
  QString location_;
  int format_ = kDefaultFormat;
  QString option_;
  QString printer_;
  std::map<QString, QVariantMap> printerOptions_;
};

}  // namespace tavox::gui
