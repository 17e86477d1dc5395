// The installed Japanese font that stands in for the printers' Mincho.
#pragma once

#include <optional>
#include <string>

namespace tavox::render {

struct FontFile {
  std::string path;
  int faceIndex = 0;  // the face within a TrueType collection
};

// A Japanese TrueType font found through fontconfig (the setup that
// FONTCONFIG_FILE names, when set): a Mincho (serif) face first, IPA Mincho
// before the others; any Japanese face rather than none. Ghostscript takes
// a CIDFont substitute only in TrueType outlines, so CFF-based OpenType
// fonts are passed over.
std::optional<FontFile> findJapaneseFont();

// What a render says when there is none.
inline constexpr const char* kNoJapaneseFontWords = "no Japanese font found: install fonts-ipafont-mincho";

}  // namespace tavox::render
