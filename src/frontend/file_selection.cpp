/*
 * Reduces a choice of files to one directory and a blank-separated text of names.
 * splitChooserAnswer starts from such a text and only has to part the directory from the names,
 * while selectionFromPaths starts from separate paths and has to find the directory they share.
 * Both make paths absolute first and leave `ok` false when nothing was picked.
 */
#include "frontend/file_selection.h"

#include <filesystem>
#include <system_error>

namespace tavox {

namespace {

constexpr std::size_t kTokenMax = 259;

std::string absolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  // A path that cannot be made absolute is passed on as it came, so a failure here is not
  // reported.
  if (error) return path;
  return full.string();
}

// A name for the blank-separated text: as it is, or as a pattern when it
// holds a blank.
std::string carriedName(const std::string& name) {
  if (name.find(' ') == std::string::npos) return name;
  std::string pattern;
  for (char c : name) {
    if (c == ' ') {
      pattern += '?';
    } else {
      // The backslash makes the character stand for itself when fnmatch reads the pattern: "a
      // b[1]" becomes "a?b\[1]".
      if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace

FileSelection splitChooserAnswer(std::string_view answer) {
  FileSelection result;
  if (answer.empty()) return result;
  std::size_t blank = answer.find(' ');
  std::string_view first = answer.substr(0, blank);
  bool whole = blank == std::string_view::npos;
  // The limit applies to the token as given; the absolute path made from it may be longer.
  if (first.size() > kTokenMax) first = first.substr(0, kTokenMax);
  std::string full = absolutePath(std::string(first));
  if (whole) {
    std::size_t slash = full.find_last_of('/');
    if (slash == std::string::npos) {
      result.names = full;
    } else {
      // For a file in the root, "/a", the slash is at 0: the directory is "" and the name "a".
      result.directory = full.substr(0, slash);
      result.names = full.substr(slash + 1);
    }
  } else {
    while (!full.empty() && full.back() == '/') full.pop_back();
    result.directory = full;
    result.names = std::string(answer.substr(blank + 1));
  }
  result.ok = true;
  return result;
}

FileSelection selectionFromPaths(const std::vector<std::string>& paths) {
  FileSelection result;
  if (paths.empty()) return result;
  std::vector<std::filesystem::path> full;
  full.reserve(paths.size());
  for (const std::string& path : paths) full.emplace_back(absolutePath(path));
  // The common directory: the first path's parent, shortened until every
  // other path lies below it.
  std::filesystem::path common = full[0].parent_path();
  // Compares whole components, not characters, so "/a/bc" does not count as below "/a/b".
  auto below = [](const std::filesystem::path& path, const std::filesystem::path& directory) {
    auto p = path.begin();
    for (auto d = directory.begin(); d != directory.end(); ++d, ++p)
      if (p == path.end() || *p != *d) return false;
    return true;
  };
  // "/a/b/x" and "/a/c/y" shorten "/a/b" to "/a", which gives the names "b/x" and "c/y". The root
  // has no relative path, which ends the loop there.
  for (const std::filesystem::path& path : full)
    while (!below(path.parent_path(), common) && common.has_relative_path()) common = common.parent_path();
  std::string directory = common.string();
  while (!directory.empty() && directory.back() == '/') directory.pop_back();
  result.directory = directory;
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (i > 0) result.names += ' ';
    std::filesystem::path parent = full[i].parent_path().lexically_relative(common);
    std::string name = carriedName(full[i].filename().string());
    result.names += parent.empty() || parent == "." ? name : (parent / name).string();
  }
  result.ok = true;
  return result;
}

}  // namespace tavox
