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

// What sets up the Japanese fonts of `cmaps`, run once in global VM: Ryumin-Light
// with every glyph advancing exactly its cell, the composite fonts composed
// and carrying their code to Unicode table (so that the PDF's text can be
// searched and copied).
std::string japaneseFontSetup(const std::set<std::string>& cmaps);

// What stands in for that setup when no Japanese font is installed: the
// line `noFontMarker`, and the end of the run.
std::string noJapaneseFontSetup(const std::string& noFontMarker);

// The prolog, given before the document: a line `pageMarker` on standard
// output at the end of every page, and the composite fonts of `cmaps` set up
// by running `setupFile` when the document first asks for one of them.
std::string fontProlog(const std::set<std::string>& cmaps, const std::string& pageMarker,
                       const std::string& setupFile);

}  // namespace tavox::render
