#include "frontend/qt/file_chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <vector>

namespace tavox::gui {

FileSelection chooseFiles(QWidget* owner, const std::string& directory) {
  // "All file types": on this system a name needs no extension, so "*".
  const QStringList picked = QFileDialog::getOpenFileNames(
      owner, QString(), QFile::decodeName(directory.empty() ? "/" : directory.c_str()),
      QFileDialog::tr("All file types (*)"));
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(picked.size()));
  for (const QString& path : picked) paths.push_back(QFile::encodeName(path).toStdString());
  return selectionFromPaths(paths);
}

}  // namespace tavox::gui
