/*
 * Builds the pieces of a print job's argument list from text that the user typed or stored. Option
 * texts are cut into tokens by nextToken; checkOptions repairs what a job cannot take and shows a
 * box for it, whereas optionTextProblem and readHabitOptions describe the problem and leave the
 * text unrepaired. File texts and arguments are joined to the job directory by resolve, and
 * patterns among them are replaced by the matching files through addMatches. The layout table
 * serves both the lookup by the user's text and the check of stored formats.
 */
#include "frontend/job_arguments.h"

#include <algorithm>

#include "cli/cli.h"
#include "formatter/formatter.h"
#include "frontend/job_files.h"
#include "frontend/message_box.h"
#include "frontend/texts.h"

namespace tavox {

// The position counts: findLayoutChoice takes a single digit as an index into this table, so "2"
// means "-c120". The radio ids are no substitute, as they jump from 1016 to 1019.
const LayoutChoice layoutChoices[kLayoutChoiceCount] = {
    {1010, "80x70", "-c80"},    {1011, "100x90", "-c100"}, {1012, "120x100", "-c120"},
    {1013, "80x130x2", "-c2"},  {1014, "80x70x2", "-y"},   {1015, "180x70", "-y1"},
    {1016, "80x70x2", "-y2"},   {1019, "PostScript File", "-ps"},
};

const LayoutChoice* findLayoutChoice(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kLayoutChoiceCount) return &layoutChoices[text[0] - '0'];
  for (const LayoutChoice& choice : layoutChoices)
    if (text == choice.option || text == std::to_string(choice.radioId)) return &choice;
  // Captions are tried only after every option and id has failed. Two entries may share a caption,
  // and the first wins: "80x70x2" gives "-y", not "-y2".
  for (const LayoutChoice& choice : layoutChoices)
    if (text == choice.caption) return &choice;
  return nullptr;
}

namespace {

constexpr std::size_t kOptionTokenMax = 255;

// The next blank-separated token (space only) of at most `max` characters;
// empty at the end of the text.
std::string_view nextToken(std::string_view text, std::size_t& at, std::size_t max) {
  while (at < text.size() && text[at] == ' ') ++at;
  // A token longer than `max` is not dropped but split, since `at` stops inside it and the next
  // call goes on from there: 300 characters without a blank come out as 255 and then 45.
  std::size_t start = at;
  while (at < text.size() && text[at] != ' ' && at - start < max) ++at;
  return text.substr(start, at - start);
}

// `directory`, the separator and `name`, or the name itself when it is absolute.
std::string resolve(std::string_view directory, std::string_view name) {
  if (jobfiles::isAbsolute(name)) return std::string(name);
  std::string path(directory);
  // An empty directory gives "/name", which fits the "" that FileSelection uses for the root.
  path += jobfiles::separator();
  path += name;
  return path;
}

// A '[' alone does not make a token a pattern; it gets its meaning in the matching only when a '*'
// or '?' is there too.
bool isPattern(std::string_view token) { return token.find_first_of("*?") != std::string_view::npos; }

// The files that a pattern names, in name order, directories skipped. A
// pattern with a directory part searches that directory.
void addMatches(std::string_view directory, std::string_view token, std::vector<std::string>& names) {
  const std::string path = resolve(directory, token);
  const auto separator = std::find_if(path.rbegin(), path.rend(), jobfiles::isSeparator);
  if (separator == path.rend()) {  // a drive and a pattern ("C:*.txt"): left to whoever opens it
    names.push_back(path);
    return;
  }
  const std::size_t slash = static_cast<std::size_t>(path.rend() - separator) - 1;
  // With the separator at 0 the part before it would be empty, so the root itself is searched.
  const std::string searched = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  const std::string joined = path.substr(0, slash) + jobfiles::separator();
  for (const std::string& name : jobfiles::matchingFiles(searched, path.substr(slash + 1)))
    names.push_back(joined + name);
}

}  // namespace

std::vector<std::string> checkOptions(std::string_view optionText, MessageBoxes& boxes) {
  std::vector<std::string> options;
  std::size_t at = 0;
  for (;;) {
    std::string_view token = nextToken(optionText, at, kOptionTokenMax);
    if (token.empty()) return options;
    std::string option(token);
    if (option[0] != '-') {
      boxes.showCaptionBox(texts::wrongOption);
      // The replacement already has 'h' as its letter, so the test below does not show a second
      // box for the same token.
      option = "-h";
    }
    if (option.size() >= 2 && (option[1] == 'c' || option[1] == 'C' || option[1] == 'y' || option[1] == 'Y')) {
      boxes.showCaptionBox(texts::formatNotAnOption);
      // Only the letter changes and the rest of the token stays: "-c80" becomes "-h80".
      option[1] = 'h';
    }
    options.push_back(std::move(option));
  }
}

HabitOptions readHabitOptions(std::string_view text) {
  HabitOptions habit;
  const std::vector<std::string> words = cli::splitOptionWords(text);
  if (auto word = cli::firstNonOption(words)) {
    habit.problem = "\"" + *word + "\" is not an option: options begin with \"-\"";
    return habit;
  }
  for (const std::string& word : words) {
    const char letter = word.size() >= 2 ? word[1] : '\0';
    if (letter != 'c' && letter != 'C' && letter != 'y' && letter != 'Y') {
      habit.optionText += (habit.optionText.empty() ? "" : " ") + word;
      continue;
    }
    const LayoutChoice* layout = findLayoutChoice(word);
    if (layout == nullptr || layout->option == std::string_view(kPassThroughOption)) {
      // A fresh result drops the options and the layout gathered from earlier words, so that only
      // `problem` is set.
      return HabitOptions{nullptr, {}, "\"" + word + "\" is none of the formats"};
    }
    // A later format replaces an earlier one: "-c80 -y1" ends with the layout of "-y1".
    habit.layout = layout;
  }
  return habit;
}

std::optional<std::string> optionTextProblem(std::string_view optionText) {
  std::vector<std::string> options;
  std::size_t at = 0;
  for (;;) {
    // Cut with the same limit as in checkOptions, so both see the same tokens.
    const std::string token(nextToken(optionText, at, kOptionTokenMax));
    if (token.empty()) break;
    if (token[0] != '-') return "\"" + token + "\" is not an option: options begin with \"-\"";
    if (token.size() >= 2 && (token[1] == 'c' || token[1] == 'C' || token[1] == 'y' || token[1] == 'Y'))
      return "\"" + token + "\" is a format, not an option: choose the format on its own";
    options.push_back(token);
  }
  // The formatter sees the options as one list, and only after every token has passed the two
  // checks above.
  if (std::optional<std::string> refused = optionNotUnderstood(options))
    return "option not understood: " + *refused;
  return std::nullopt;
}

std::vector<std::string> splitFileText(std::string_view fileText) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  for (;;) {
    std::string_view token = nextToken(fileText, at, std::string_view::npos);
    if (token.empty()) return tokens;
    tokens.emplace_back(token);
  }
}

std::vector<std::string> expandFileList(std::string_view directory, std::string_view fileText) {
  std::vector<std::string> names;
  for (const std::string& token : splitFileText(fileText)) {
    if (isPattern(token))
      addMatches(directory, token, names);
    else
      names.push_back(resolve(directory, token));
  }
  return names;
}

std::vector<std::string> expandFileArguments(std::string_view directory, const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  for (const std::string& argument : arguments) {
    // An empty argument would resolve to the directory with a separator after it, which is no file
    // name.
    if (argument.empty()) continue;
    std::string path = resolve(directory, argument);
    // The argument is not split at blanks, so a name holding one needs no pattern here, unlike in
    // the dialog's file field.
    if (isPattern(argument) && !jobfiles::exists(path))
      addMatches(directory, argument, names);
    else
      names.push_back(std::move(path));
  }
  return names;
}

}  // namespace tavox
