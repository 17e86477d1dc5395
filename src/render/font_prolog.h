// What Ghostscript is given before the document: the font map of the
// private resource directory and the prolog that sets up the Japanese fonts
// once, so that no page's restore throws them away.
#pragma once

#include <set>
#include <string>

#include "render/japanese_font.h"

namespace tavox::render {

// The CMaps of the Japanese fonts the document selects: "H" for
// "Ryumin-Light-H", "Hankaku" for "Ryumin-Light.Hankaku". Empty for a
// document without Japanese text. False when the file cannot be read.
bool japaneseFontCMaps(const std::string& documentPath, std::set<std::string>& cmaps,
                       std::string& error);

// The cidfmap: the CIDFont that the prolog derives Ryumin-Light from.
std::string cidFontMap(const FontFile& font);

// The prolog: Ryumin-Light with every glyph advancing exactly its cell, the
// composite fonts of `cmaps` composed once and carrying their code to
// Unicode table (so that the PDF's text can be searched and copied), and a
// line `pageMarker` on standard output at the end of every page.
std::string fontProlog(const std::set<std::string>& cmaps, const std::string& pageMarker);

}  // namespace tavox::render
