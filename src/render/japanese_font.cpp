#include "render/japanese_font.h"

#include <fontconfig/fontconfig.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

constexpr const char* kPreferredFamilies[] = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP"};

// The pattern asked for: the Mincho faces by name, then any serif face,
// in Japanese, upright, with outlines.
std::unique_ptr<FcPattern, PatternDeleter> japanesePattern() {
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  for (const char* family : kPreferredFamilies)
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("serif"));
  std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> japanese(FcLangSetCreate(), &FcLangSetDestroy);
  FcLangSetAdd(japanese.get(), reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern.get(), FC_LANG, japanese.get());
  FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  return pattern;
}

// The best Japanese TrueType face for `pattern` in `config`; with
// `preferredOnly`, only when it is of one of the families named first.
std::optional<FontFile> bestFace(FcConfig* config, FcPattern* pattern, bool preferredOnly) {
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontSort(config, pattern, FcFalse, nullptr, &result));
  if (!fonts) return std::nullopt;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    if (!speaksJapanese(font) || !hasTrueTypeOutlines(font)) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (preferredOnly) {
      FcChar8* family = nullptr;
      bool preferred = false;
      for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch && !preferred; ++k)
        for (const char* name : kPreferredFamilies)
          preferred = preferred || std::strcmp(reinterpret_cast<const char*>(family), name) == 0;
      if (!preferred) return std::nullopt;
    }
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The upper half of the index names an instance of a variable font.
    return FontFile{reinterpret_cast<const char*>(file), index & 0xFFFF};
  }
  return std::nullopt;
}

// The standard font directories and their caches, without the rest of the
// system's configuration: reading its few dozen XML files costs more than
// a page of PDF, and for the Mincho faces asked for by name their rules
// change nothing.
constexpr const char* kFontDirectories =
    "<?xml version=\"1.0\"?>\n<fontconfig>\n"
    "<dir>/usr/share/fonts</dir>\n<dir>/usr/local/share/fonts</dir>\n"
    "<dir prefix=\"xdg\">fonts</dir>\n<dir>~/.fonts</dir>\n"
    "<cachedir>/var/cache/fontconfig</cachedir>\n<cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
    "<cachedir>~/.fontconfig</cachedir>\n</fontconfig>\n";

// Whether anyone changed fontconfig's setup from the packages' own: an
// override in the environment, the administrator's local.conf, or a
// user's configuration. Their rules may reject or add fonts, so the whole
// setup is read then.
bool fontSetupChanged() {
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  std::vector<std::string> places = {"/etc/fonts/local.conf"};
  const char* home = std::getenv("HOME");
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && *configHome != '\0')
    places.push_back(std::string(configHome) + "/fontconfig");
  else if (home != nullptr && *home != '\0')
    places.push_back(std::string(home) + "/.config/fontconfig");
  if (home != nullptr && *home != '\0') places.push_back(std::string(home) + "/.fonts.conf");
  for (const std::string& place : places)
    if (::access(place.c_str(), F_OK) == 0) return true;
  return false;
}

// A preferred face from the standard directories alone, when fontconfig
// is set up as the system's packages have it and one is installed;
// nothing otherwise.
std::optional<FontFile> preferredFaceQuickly() {
  if (fontSetupChanged()) return std::nullopt;
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
  if (!config ||
      !FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(kFontDirectories), FcFalse) ||
      !FcConfigBuildFonts(config.get()))
    return std::nullopt;
  std::unique_ptr<FcPattern, PatternDeleter> pattern = japanesePattern();
  FcDefaultSubstitute(pattern.get());
  return bestFace(config.get(), pattern.get(), true);
}

}  // namespace

std::optional<FontFile> findJapaneseFont() {
  if (std::optional<FontFile> quick = preferredFaceQuickly()) return quick;
  // A configuration of this call's own: nothing is shared between renders,
  // and the fonts installed a moment ago are seen.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return std::nullopt;
  std::unique_ptr<FcPattern, PatternDeleter> pattern = japanesePattern();
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return bestFace(config.get(), pattern.get(), false);
}

}  // namespace tavox::render
