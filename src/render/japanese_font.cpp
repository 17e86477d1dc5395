#include "render/japanese_font.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>

namespace tavox::render {

namespace {

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

bool speaksJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

bool hasTrueTypeOutlines(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  return std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
}

}  // namespace

std::optional<FontFile> findJapaneseFont() {
  // A configuration of this call's own: nothing is shared between renders,
  // and the fonts installed a moment ago are seen.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return std::nullopt;
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  for (const char* family : {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "serif"})
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> japanese(FcLangSetCreate(),
                                                                    &FcLangSetDestroy);
  FcLangSetAdd(japanese.get(), reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern.get(), FC_LANG, japanese.get());
  FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!fonts) return std::nullopt;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    if (!speaksJapanese(font) || !hasTrueTypeOutlines(font)) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The upper half of the index names an instance of a variable font.
    return FontFile{reinterpret_cast<const char*>(file), index & 0xFFFF};
  }
  return std::nullopt;
}

}  // namespace tavox::render
