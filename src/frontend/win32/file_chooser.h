// The file chooser: Windows' open-file dialog with several files allowed,
// opening in the job directory; the answer split into the directory and
// the names of the file-name field.
#pragma once

#include <windows.h>

#include <string>

#include "frontend/file_selection.h"

namespace tavox::win32 {

// Nothing selected (ok false) when the user cancels or the dialog fails.
FileSelection chooseFiles(HWND owner, const std::string& jobDirectory);

}  // namespace tavox::win32
