// What the command-line programs share: --help and --version answered
// before anything else starts (a toolkit, a spooler connection), and
// default options kept in an environment variable.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavox::cli {

struct ProgramText {
  std::string_view name;     // "tavox-print"
  std::string_view version;  // "4.06"
  std::string_view help;     // the whole text of --help
};

// When the command line holds -h, --help or --version (the first of them
// wins), writes the help or "NAME VERSION" to standard output and returns
// the exit status: 0, or 1 when standard output could not be written.
// Returns nothing when the program should go on. The argument after each
// of `valueOptions` is its value and is not looked at.
std::optional<int> answerHelpOrVersion(int argc, const char* const* argv, const ProgramText& program,
                                       std::initializer_list<std::string_view> valueOptions = {});

// The words of an options variable, split at blanks, tabs and line ends;
// no quoting.
std::vector<std::string> splitOptionWords(std::string_view text);

// The first word that is not an option (does not begin with "-").
std::optional<std::string> firstNonOption(const std::vector<std::string>& words);

// argv[0], then `leading`, then argv[1..argc-1]. The pointers refer into
// `leading` and argv, which must outlive the result.
std::vector<const char*> withLeadingOptions(int argc, const char* const* argv,
                                            const std::vector<std::string>& leading);

// The help texts of the programs.
extern const std::string_view tavoxHelp;
extern const std::string_view tavoxPrintHelp;
extern const std::string_view tavoxGuiHelp;
extern const std::string_view tavoxPdfHelp;

}  // namespace tavox::cli
