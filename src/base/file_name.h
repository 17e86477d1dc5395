// The file-name part of a path, as page headers and messages show it.
#pragma once

#include <cctype>
#include <string_view>

namespace tavox {

// The part after any drive ("C:") and the last "/" or "\".
inline std::string_view displayName(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    path.remove_prefix(2);
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return path;
}

}  // namespace tavox
