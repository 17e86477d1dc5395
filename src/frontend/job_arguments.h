// The argument vector of a print job: the layout choices, the option check
// and the file list. Nothing here has a size limit: options and names live
// in vectors owned by the job that builds them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavox {

class MessageBoxes;

// ---- Layout choices ----------------------------------------

struct LayoutChoice {
  int radioId;          // 1010 to 1016, 1019
  const char* caption;  // the radio button's caption
  const char* option;   // what the job puts in slot 1
};
inline constexpr int kLayoutChoiceCount = 8;
// In the order of the search of layoutOptionFromRadios.
extern const LayoutChoice layoutChoices[kLayoutChoiceCount];
inline constexpr const char* kDefaultLayoutOption = "-c120";
inline constexpr const char* kPassThroughOption = "-ps";
// The choice for an index 0..7, a radio id, an option ("-c80") or a caption
// ("80x70" is the first such, portrait); null when none matches.
const LayoutChoice* findLayoutChoice(std::string_view text);

// ---- Options -----------------------------------------------------------

// Option check: each blank-separated token (at most 255 characters; a tab
// belongs to the token), a token not beginning with '-' replaced by "-h", a
// layout option's letter by 'h', each replacement with its message box
// (through `boxes`).
std::vector<std::string> checkOptions(std::string_view optionText, MessageBoxes& boxes);

// The first token of an option text that a job would not take, in words
// that name it: a word that is not an option, a format typed as an option,
// an option the formatter does not understand. None when it takes them all,
// so that a front end can refuse the text before it opens a job.
std::optional<std::string> optionTextProblem(std::string_view optionText);

// The formatter's options kept in TAVOX, as the print commands take them: a
// format among them is the job's format (unless the command line names
// one), the rest lead the option text. `problem` names a word that cannot
// be taken; nothing else is set then.
struct HabitOptions {
  const LayoutChoice* layout = nullptr;  // none: TAVOX names no format
  std::string optionText;
  std::optional<std::string> problem;
};
HabitOptions readHabitOptions(std::string_view text);

// ---- Files -------------------------------------------------------------

// The blank-separated tokens of the dialog's file field (space only; no
// empty token).
std::vector<std::string> splitFileText(std::string_view fileText);

// The dialog's file field: each token joined to the directory with "/"
// ("\" on Windows; an absolute one kept as it is); a token with '*' or '?'
// is matched against the entries of its directory by the system's rules
// (fnmatch, a leading dot matched explicitly; FindFirstFileW on Windows),
// in name order, directories skipped. A plain name is not checked: whoever
// opens it reports it.
std::vector<std::string> expandFileList(std::string_view directory, std::string_view fileText);

// The file arguments of tavox-print: each one file name or one pattern,
// resolved as above, except that an argument naming an existing file is that
// file even when it holds a wildcard character.
std::vector<std::string> expandFileArguments(std::string_view directory, const std::vector<std::string>& arguments);

}  // namespace tavox
