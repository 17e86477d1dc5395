/*
 * Handles argument lists as plain text and keeps no state between calls. One scan of argv answers
 * a help or version request straight to descriptor 1, while the other functions cut an options
 * string into words and splice them in front of the user's arguments. The spliced list borrows the
 * words' characters, so the word vector must stay unchanged while the list is in use.
 */
#include <cerrno>
#include <cstring>
#include <string>

#include "base/descriptor_write.h"
#include "cli/cli.h"

namespace tavox::cli {

std::optional<int> answerHelpOrVersion(int argc, const char* const* argv, const ProgramText& program,
                                       std::initializer_list<std::string_view> valueOptions) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") break;  // what follows is not an option
    bool help = argument == "--help" || argument == "-h";
    if (help || argument == "--version") {
      std::string text = help ? std::string(program.help)
                              : std::string(program.name) + " " + std::string(program.version) + "\n";
      if (writeAll(1, text.data(), text.size())) return 0;
      std::string error = std::string(program.name) + ": write error: " + std::strerror(errno) + "\n";
      writeAll(2, error.data(), error.size());
      return 1;
    }
    // Only an exact match skips the next argument: with "-o" listed, "-o --help" prints no help. A
    // listed option standing last just ends the scan.
    for (std::string_view valueOption : valueOptions)
      if (argument == valueOption) {
        ++i;
        break;
      }
  }
  return std::nullopt;
}

std::vector<std::string> splitOptionWords(std::string_view text) {
  std::vector<std::string> words;
  constexpr std::string_view blanks = " \t\n\r\v\f";
  for (std::size_t start = text.find_first_not_of(blanks); start != std::string_view::npos;) {
    std::size_t end = text.find_first_of(blanks, start);
    // For the last word end is npos, and substr cuts the oversized count at the end of the text.
    words.emplace_back(text.substr(start, end - start));
    start = end == std::string_view::npos ? end : text.find_first_not_of(blanks, end);
  }
  return words;
}

// An empty word counts as no option, and a lone "-" counts as one.
std::optional<std::string> firstNonOption(const std::vector<std::string>& words) {
  for (const std::string& word : words)
    if (word.empty() || word[0] != '-') return word;
  return std::nullopt;
}

std::vector<const char*> withLeadingOptions(int argc, const char* const* argv,
                                            const std::vector<std::string>& leading) {
  std::vector<const char*> vector;
  vector.reserve(static_cast<std::size_t>(argc) + leading.size());
  if (argc > 0) vector.push_back(argv[0]);
  for (const std::string& word : leading) vector.push_back(word.c_str());
  // The null that ends argv is not copied, so users of the result must go by its size.
  for (int i = 1; i < argc; ++i) vector.push_back(argv[i]);
  return vector;
}

}  // namespace tavox::cli
