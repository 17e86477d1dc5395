// File selection: the chooser's answer split into the job
// directory and the blank-separated names of the file-name field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavox {

struct FileSelection {
  bool ok = false;        // at least one file picked
  std::string directory;  // never ending in "/" ("" for the root)
  std::string names;      // the names, separated by single blanks
};

// The split of the old-style answer: one file as
// its path; several as the directory, then the names, separated by blanks.
// The first token is made a full path with std::filesystem::absolute.
FileSelection splitChooserAnswer(std::string_view answer);

// The selection from full paths (QFileDialog::getOpenFileNames, or files
// dropped on the dialog): the deepest directory that holds them all, and
// their names below it, separated by blanks; for paths of one directory
// what splitChooserAnswer gives for the same answer. A name holding a
// blank cannot be carried in the blank-separated text; it is given as a
// pattern that matches it (each blank a '?', the pattern characters * ? [ and
// backslash escaped), the counterpart of the short names of the system's
// dialog. An empty list selects nothing.
FileSelection selectionFromPaths(const std::vector<std::string>& paths);

}  // namespace tavox
