#include "frontend/job_arguments.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "formatter/formatter.h"
#include "frontend/message_box.h"
#include "frontend/texts.h"

namespace tavox {

const LayoutChoice layoutChoices[kLayoutChoiceCount] = {
    {1010, "80x70", "-c80"},    {1011, "100x90", "-c100"}, {1012, "120x100", "-c120"},
    {1013, "80x130x2", "-c2"},  {1014, "80x70x2", "-y"},   {1015, "180x70", "-y1"},
    {1016, "80x70x2", "-y2"},   {1019, "PostScript File", "-ps"},
};

const LayoutChoice* findLayoutChoice(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kLayoutChoiceCount) return &layoutChoices[text[0] - '0'];
  for (const LayoutChoice& choice : layoutChoices)
    if (text == choice.option || text == std::to_string(choice.radioId)) return &choice;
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
  std::size_t start = at;
  while (at < text.size() && text[at] != ' ' && at - start < max) ++at;
  return text.substr(start, at - start);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// `directory` + "/" + `name`, or the name itself when it is absolute.
std::string resolve(std::string_view directory, std::string_view name) {
  if (!name.empty() && name[0] == '/') return std::string(name);
  std::string path(directory);
  path += '/';
  path += name;
  return path;
}

bool isPattern(std::string_view token) { return token.find_first_of("*?") != std::string_view::npos; }

// The files that a pattern names, in name order, directories skipped. A
// pattern with a directory part searches that directory.
void addMatches(std::string_view directory, std::string_view token, std::vector<std::string>& names) {
  const std::string path = resolve(directory, token);
  const std::size_t slash = path.rfind('/');
  const std::string searched = slash == 0 ? "/" : path.substr(0, slash);
  const std::string joined = path.substr(0, slash);
  const std::string pattern = path.substr(slash + 1);
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(searched.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (::fnmatch(pattern.c_str(), name, FNM_PERIOD) != 0) continue;
      std::string match = joined + "/" + name;
      if (!isDirectory(match)) found.push_back(std::move(match));
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  names.insert(names.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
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
      option = "-h";
    }
    if (option.size() >= 2 && (option[1] == 'c' || option[1] == 'C' || option[1] == 'y' || option[1] == 'Y')) {
      boxes.showCaptionBox(texts::formatNotAnOption);
      option[1] = 'h';
    }
    options.push_back(std::move(option));
  }
}

std::optional<std::string> optionTextProblem(std::string_view optionText) {
  std::vector<std::string> options;
  std::size_t at = 0;
  for (;;) {
    const std::string token(nextToken(optionText, at, kOptionTokenMax));
    if (token.empty()) break;
    if (token[0] != '-') return "\"" + token + "\" is not an option: options begin with \"-\"";
    if (token.size() >= 2 && (token[1] == 'c' || token[1] == 'C' || token[1] == 'y' || token[1] == 'Y'))
      return "\"" + token + "\" is a format, not an option: choose the format on its own";
    options.push_back(token);
  }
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
    if (argument.empty()) continue;
    std::string path = resolve(directory, argument);
    if (isPattern(argument) && !exists(path))
      addMatches(directory, argument, names);
    else
      names.push_back(std::move(path));
  }
  return names;
}

}  // namespace tavox
