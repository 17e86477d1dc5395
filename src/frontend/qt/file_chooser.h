// The file chooser: QFileDialog for one or several existing files, opened in
// the job directory; its answer becomes the job directory and the
// blank-separated names of the file-name field.
#pragma once

#include <string>

#include "frontend/file_selection.h"

class QWidget;

namespace tavox::gui {

// Not ok when the user cancels or picks nothing.
FileSelection chooseFiles(QWidget* owner, const std::string& directory);

}  // namespace tavox::gui
