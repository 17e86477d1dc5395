// The fonts a PDF embeds, each as a subset of the glyphs its pages show,
// with its widths and the map from its codes to the text's characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/object_writer.h"

struct hb_face_t;
struct hb_font_t;

namespace tavox::pdf {

// A face opened by HarfBuzz, closed with it.
class Face {
 public:
  static std::unique_ptr<Face> open(const std::string& path, int index, std::string& error);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  hb_face_t* face() const { return face_; }
  hb_font_t* font() const { return font_; }
  unsigned unitsPerEm() const { return unitsPerEm_; }
  unsigned glyphCount() const;
  // The advance in thousandths of an em.
  int advance(std::uint32_t glyph) const;
  // The PostScript name ("NimbusMonoPS-Regular").
  std::string postScriptName() const;
  // Ascent, descent, cap height and the box of all glyphs, in thousandths
  // of an em, as a font descriptor's entries.
  std::string metricsEntries() const;

 private:
  Face() = default;
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  unsigned unitsPerEm_ = 1000;
};

// A Latin face (Courier, Times) shown one byte a character, in the
// standard encoding with the straight quote at 0x27 and the grave at 0x60
// (the listing shows the characters the file holds, not curly quotes).
class SimpleFont {
 public:
  static std::unique_ptr<SimpleFont> open(const std::string& path, std::string& error);

  // The advance of a code in thousandths of an em.
  int width(unsigned char code) const { return widths_[code]; }
  // The advance of the text in thousandths of an em.
  long long width(std::string_view text) const;
  void use(std::string_view text);
  bool used() const { return std::find(used_.begin(), used_.end(), true) != used_.end(); }
  // The font's objects, the font dictionary as object `number`.
  void write(ObjectWriter& writer, int number) const;

 private:
  std::unique_ptr<Face> face_;
  std::array<std::uint32_t, 256> glyphs_{};  // 0: .notdef
  std::array<int, 256> widths_{};
  std::array<bool, 256> used_{};  // by code; a byte each, set for every character shown
};

// A TrueType face shown by glyph: two-byte codes that are the face's own
// glyph numbers (Identity-H, mapped to the subset's through CIDToGIDMap).
// Each glyph advances by the width its first use gave it; a later use with
// another advance is told how far to step back or on.
class GlyphFont {
 public:
  static std::unique_ptr<GlyphFont> open(const std::string& path, int index, std::string& error);

  // The face's glyph for a character, 0 when it has none.
  std::uint16_t glyph(std::uint32_t character) const;
  int naturalWidth(std::uint16_t glyph) const { return face_->advance(glyph); }
  // Records a glyph shown for `character` with an advance of `advance`
  // thousandths; returns what the glyph's width exceeds that by (0 mostly).
  int use(std::uint16_t glyph, std::uint32_t character, int advance);
  bool used() const { return anyUsed_; }
  void write(ObjectWriter& writer, int number) const;

 private:
  std::unique_ptr<Face> face_;
  // The glyphs of the Basic Multilingual Plane as looked up, kNotLooked
  // before: a page shows the same few thousand characters again and again.
  static constexpr std::uint32_t kNotLooked = 0x10000;
  mutable std::vector<std::uint32_t> glyphOf_;
  std::vector<std::int16_t> widths_;      // by glyph, -1 while unused
  std::vector<std::uint32_t> characters_;  // by glyph, the first character shown with it
  bool anyUsed_ = false;
};

}  // namespace tavox::pdf
