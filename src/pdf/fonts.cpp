/*
 * Opens font files through HarfBuzz and writes what a PDF needs to show them: font dictionaries, a
 * descriptor, a ToUnicode map and a subset of the outlines. Face wraps the file and gives its
 * metrics in thousandths of an em. SimpleFont reaches glyphs from 256 codes by glyph name, while
 * GlyphFont uses the glyph numbers themselves as two-byte codes. Both work in one order: open(),
 * then use() for everything shown, then write(), which embeds only what use() recorded.
 */
#include "pdf/fonts.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cstdio>
#include <utility>

namespace tavox::pdf {

namespace {

struct NamedCode {
  unsigned char code;
  const char* name;
  std::uint32_t character;
};

// The standard encoding beyond ASCII's letters, digits and the characters
// named by their own code (filled in below), with 0x27 and 0x60 as the
// straight quote and the grave accent.
constexpr NamedCode kNamedCodes[] = {
    {32, "space", 0x20}, {33, "exclam", 0x21}, {34, "quotedbl", 0x22}, {35, "numbersign", 0x23},
    {36, "dollar", 0x24}, {37, "percent", 0x25}, {38, "ampersand", 0x26}, {39, "quotesingle", 0x27},
    {40, "parenleft", 0x28}, {41, "parenright", 0x29}, {42, "asterisk", 0x2A}, {43, "plus", 0x2B},
    {44, "comma", 0x2C}, {45, "hyphen", 0x2D}, {46, "period", 0x2E}, {47, "slash", 0x2F},
    {48, "zero", 0x30}, {49, "one", 0x31}, {50, "two", 0x32}, {51, "three", 0x33}, {52, "four", 0x34},
    {53, "five", 0x35}, {54, "six", 0x36}, {55, "seven", 0x37}, {56, "eight", 0x38}, {57, "nine", 0x39},
    {58, "colon", 0x3A}, {59, "semicolon", 0x3B}, {60, "less", 0x3C}, {61, "equal", 0x3D},
    {62, "greater", 0x3E}, {63, "question", 0x3F}, {64, "at", 0x40}, {91, "bracketleft", 0x5B},
    {92, "backslash", 0x5C}, {93, "bracketright", 0x5D}, {94, "asciicircum", 0x5E}, {95, "underscore", 0x5F},
    {96, "grave", 0x60}, {123, "braceleft", 0x7B}, {124, "bar", 0x7C}, {125, "braceright", 0x7D},
    {126, "asciitilde", 0x7E}, {161, "exclamdown", 0xA1}, {162, "cent", 0xA2}, {163, "sterling", 0xA3},
    {164, "fraction", 0x2044}, {165, "yen", 0xA5}, {166, "florin", 0x192}, {167, "section", 0xA7},
    {168, "currency", 0xA4}, {169, "quotesingle", 0x27}, {170, "quotedblleft", 0x201C},
    {171, "guillemotleft", 0xAB}, {172, "guilsinglleft", 0x2039}, {173, "guilsinglright", 0x203A},
    {174, "fi", 0xFB01}, {175, "fl", 0xFB02}, {177, "endash", 0x2013}, {178, "dagger", 0x2020},
    {179, "daggerdbl", 0x2021}, {180, "periodcentered", 0xB7}, {182, "paragraph", 0xB6},
    {183, "bullet", 0x2022}, {184, "quotesinglbase", 0x201A}, {185, "quotedblbase", 0x201E},
    {186, "quotedblright", 0x201D}, {187, "guillemotright", 0xBB}, {188, "ellipsis", 0x2026},
    {189, "perthousand", 0x2030}, {191, "questiondown", 0xBF}, {193, "grave", 0x60}, {194, "acute", 0xB4},
    {195, "circumflex", 0x2C6}, {196, "tilde", 0x2DC}, {197, "macron", 0xAF}, {198, "breve", 0x2D8},
    {199, "dotaccent", 0x2D9}, {200, "dieresis", 0xA8}, {202, "ring", 0x2DA}, {203, "cedilla", 0xB8},
    {205, "hungarumlaut", 0x2DD}, {206, "ogonek", 0x2DB}, {207, "caron", 0x2C7}, {208, "emdash", 0x2014},
    {225, "AE", 0xC6}, {227, "ordfeminine", 0xAA}, {232, "Lslash", 0x141}, {233, "Oslash", 0xD8},
    {234, "OE", 0x152}, {235, "ordmasculine", 0xBA}, {241, "ae", 0xE6}, {245, "dotlessi", 0x131},
    {248, "lslash", 0x142}, {249, "oslash", 0xF8}, {250, "oe", 0x153}, {251, "germandbls", 0xDF},
};

struct CodeName {
  std::string name;  // empty: .notdef
  std::uint32_t character = 0;
};

const std::array<CodeName, 256>& standardNames() {
  // Built once, on the first call, and shared afterwards. Codes in neither the list nor the two
  // letter ranges keep an empty name. Two names come twice, quotesingle at 39 and 169 and grave at
  // 96 and 193, so two codes can share a glyph.
  static const std::array<CodeName, 256> table = [] {
    std::array<CodeName, 256> t{};
    for (const NamedCode& n : kNamedCodes) t[n.code] = {n.name, n.character};
    for (char c = 'A'; c <= 'Z'; ++c) t[static_cast<unsigned char>(c)] = {std::string(1, c), static_cast<std::uint32_t>(c)};
    for (char c = 'a'; c <= 'z'; ++c) t[static_cast<unsigned char>(c)] = {std::string(1, c), static_cast<std::uint32_t>(c)};
    return t;
  }();
  return table;
}

// Six capitals from the glyphs kept: the subset's tag before its name.
std::string subsetTag(const std::vector<std::uint32_t>& glyphs, std::string_view name) {
  // The tag depends on the name and on the glyphs in their order, so the same subset gets the same
  // tag in every run. The letters come from the low end of the hash: a final hash of 27 would give
  // BBAAAA.
  std::uint64_t hash = 1469598103934665603ULL;
  auto mix = [&](std::uint64_t v) { hash = (hash ^ v) * 1099511628211ULL; };
  for (char c : name) mix(static_cast<unsigned char>(c));
  for (std::uint32_t g : glyphs) mix(g);
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag + "+";
}

struct SubsetResult {
  hb_face_t* face = nullptr;
  std::vector<std::uint32_t> newOf;  // by old glyph, for the glyphs asked for
  ~SubsetResult() { hb_face_destroy(face); }
};

// The subset of `face` holding `glyphs` (.notdef always), the layout
// tables left out: a PDF shows glyphs already chosen.
bool subset(const Face& face, const std::vector<std::uint32_t>& glyphs, SubsetResult& result) {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) return false;
  hb_set_t* keep = hb_subset_input_glyph_set(input);
  hb_set_add(keep, 0);
  for (std::uint32_t g : glyphs) hb_set_add(keep, g);
  // Glyphs are picked by number alone; characters in this set would bring their own glyphs along.
  hb_set_clear(hb_subset_input_unicode_set(input));
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "vhea", "vmtx", "VORG", "kern", "DSIG"})
    hb_set_add(drop, hb_tag_from_string(tag, 4));
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face.face(), input);
  hb_subset_input_destroy(input);
  if (plan == nullptr) return false;
  const hb_map_t* mapping = hb_subset_plan_old_to_new_glyph_mapping(plan);
  std::uint32_t last = 0;
  for (std::uint32_t g : glyphs) last = std::max(last, g);
  // Indexed by the old number, so the size is the largest glyph plus one; an empty list gives the
  // single entry for glyph 0. The mapping belongs to the plan and has to be read before the plan
  // is destroyed.
  result.newOf.assign(last + 1, 0);
  for (std::uint32_t g : glyphs) {
    hb_codepoint_t n = hb_map_get(mapping, g);
    result.newOf[g] = n == HB_MAP_VALUE_INVALID ? 0 : n;
  }
  result.face = hb_subset_plan_execute_or_fail(plan);
  hb_subset_plan_destroy(plan);
  return result.face != nullptr;
}

// The view borrows the blob's memory, so it has to be used up before hb_blob_destroy().
std::string_view blobView(hb_blob_t* blob) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  return {data, length};
}

void appendHex4(std::string& out, unsigned value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", value & 0xFFFF);
  out += hex;
}

void appendUtf16(std::string& out, std::uint32_t character) {
  // Characters past 0xFFFF take a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits
  // 0x3D give D83D and lower ten bits 0x200 give DE00.
  if (character >= 0x10000) {
    character -= 0x10000;
    appendHex4(out, 0xD800 + (character >> 10));
    appendHex4(out, 0xDC00 + (character & 0x3FF));
  } else {
    appendHex4(out, character);
  }
}

// A ToUnicode CMap of `pairs` (code, character) with codes of `codeBytes` bytes.
std::string toUnicodeCMap(const std::vector<std::pair<unsigned, std::uint32_t>>& pairs, int codeBytes) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
  // The code space has to be as wide as the codes in the font's strings: code 65 is written 41
  // with one byte and 0041 with two.
  out += codeBytes == 1 ? "<00> <FF>\n" : "<0000> <FFFF>\n";
  out += "endcodespacerange\n";
  auto code = [&](unsigned c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, codeBytes == 1 ? "%02X" : "%04X", c);
    out += hex;
  };
  // A bfchar block may hold at most 100 entries, so 250 pairs become blocks of 100, 100 and 50. An
  // empty list writes no block.
  for (std::size_t i = 0; i < pairs.size(); i += 100) {
    const std::size_t end = std::min(pairs.size(), i + 100);
    out += std::to_string(end - i) + " beginbfchar\n";
    for (std::size_t k = i; k < end; ++k) {
      out += '<';
      code(pairs[k].first);
      out += "> <";
      appendUtf16(out, pairs[k].second);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

std::string ref(int number) { return std::to_string(number) + " 0 R"; }

}  // namespace

std::unique_ptr<Face> Face::open(const std::string& path, int index, std::string& error) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (blob == nullptr) {
    error = "cannot read the font " + path;
    return nullptr;
  }
  std::unique_ptr<Face> face(new Face);
  face->face_ = hb_face_create(blob, static_cast<unsigned>(index));
  // The face holds its own reference to the blob, so this one can go. For data it cannot parse
  // hb_face_create() gives an empty face and not null, which is why the glyph count decides
  // whether the font opened.
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(face->face_) == 0) {
    error = "the font " + path + " holds no glyphs";
    return nullptr;
  }
  face->unitsPerEm_ = hb_face_get_upem(face->face_);
  // A new font's scale is its units per em, so advances and metrics come out in font units and the
  // methods below convert them to thousandths.
  face->font_ = hb_font_create(face->face_);
  hb_ot_font_set_funcs(face->font_);
  return face;
}

Face::~Face() {
  hb_font_destroy(font_);
  hb_face_destroy(face_);
}

unsigned Face::glyphCount() const { return hb_face_get_glyph_count(face_); }

int Face::advance(std::uint32_t glyph) const {
  const long long units = hb_font_get_glyph_h_advance(font_, glyph);
  // Half an em's units added first rounds to the nearest thousandth: 1229 units of 2048 give
  // 1230024 / 2048 = 600.
  return static_cast<int>((units * 1000 + unitsPerEm_ / 2) / unitsPerEm_);
}

std::string Face::postScriptName() const {
  char name[128];
  unsigned size = sizeof name;
  if (hb_ot_name_get_utf8(face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name) == 0)
    return "Font";
  // Blanks, delimiters and characters outside ASCII would end or break a PDF name, so they are
  // dropped: Foo (Bold) becomes FooBold.
  std::string out;
  for (const char* c = name; *c != '\0'; ++c)
    if (*c > ' ' && *c < 127 && *c != '/' && *c != '(' && *c != ')' && *c != '[' && *c != ']' && *c != '<' &&
        *c != '>' && *c != '{' && *c != '}' && *c != '%')
      out += *c;
  return out.empty() ? "Font" : out;
}

std::string Face::metricsEntries() const {
  auto thousandths = [&](long long units) { return std::to_string(units * 1000 / static_cast<long long>(unitsPerEm_)); };
  hb_position_t ascent = 0, descent = 0, capHeight = 0;
  hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
  hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descent);
  if (!hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight)) capHeight = ascent;
  // The box of all glyphs, from the head table.
  long long box[4] = {0, descent, static_cast<long long>(unitsPerEm_), ascent};
  hb_blob_t* head = hb_face_reference_table(face_, HB_TAG('h', 'e', 'a', 'd'));
  std::string_view bytes = blobView(head);
  // Bytes 36 to 43 of head hold xMin, yMin, xMax and yMax, the order FontBBox uses, as signed
  // big-endian pairs: FF 38 reads as -200. A shorter table leaves the box set above from the em,
  // the ascent and the descent.
  if (bytes.size() >= 44) {
    for (int i = 0; i < 4; ++i) {
      auto hi = static_cast<unsigned char>(bytes[36 + 2 * i]), lo = static_cast<unsigned char>(bytes[37 + 2 * i]);
      box[i] = static_cast<std::int16_t>((hi << 8) | lo);
    }
  }
  hb_blob_destroy(head);
  return "/FontBBox [" + thousandths(box[0]) + " " + thousandths(box[1]) + " " + thousandths(box[2]) + " " +
         thousandths(box[3]) + "] /Ascent " + thousandths(ascent) + " /Descent " + thousandths(descent) +
         " /CapHeight " + thousandths(capHeight) + " /ItalicAngle 0 /StemV 80";
}

std::unique_ptr<SimpleFont> SimpleFont::open(const std::string& path, std::string& error) {
  std::unique_ptr<Face> face = Face::open(path, 0, error);
  if (!face) return nullptr;
  std::unique_ptr<SimpleFont> font(new SimpleFont);
  const std::array<CodeName, 256>& names = standardNames();
  // The 256 codes are resolved up front, so width() and use() are plain table lookups. A code
  // without a name, or whose name the font lacks, gets glyph 0 and the width of .notdef.
  for (int code = 0; code < 256; ++code) {
    hb_codepoint_t glyph = 0;
    if (!names[code].name.empty())
      hb_font_get_glyph_from_name(face->font(), names[code].name.c_str(), -1, &glyph);
    font->glyphs_[code] = glyph;
    font->widths_[code] = face->advance(glyph);
  }
  font->face_ = std::move(face);
  return font;
}

long long SimpleFont::width(std::string_view text) const {
  long long sum = 0;
  for (char c : text) sum += widths_[static_cast<unsigned char>(c)];
  return sum;
}

void SimpleFont::use(std::string_view text) {
  for (char c : text) used_[static_cast<unsigned char>(c)] = true;
}

void SimpleFont::write(ObjectWriter& writer, int number) const {
  // The range shrinks to the codes in use; with none, both ends meet at 255 and the font still
  // gets one entry, .notdef.
  int first = 0, last = 255;
  while (first < 255 && !used_[first]) ++first;
  while (last > first && !used_[last]) --last;
  std::vector<std::uint32_t> glyphs;
  for (int code = first; code <= last; ++code)
    if (used_[code] && glyphs_[code] != 0) glyphs.push_back(glyphs_[code]);
  const std::string name = subsetTag(glyphs, face_->postScriptName()) + face_->postScriptName();
  SubsetResult sub;
  const int descriptor = writer.reserve(), program = writer.reserve(), toUnicode = writer.reserve();
  // The face's CFF table alone: the classic form of an embedded
  // PostScript outline font, which every reader takes.
  if (subset(*face_, glyphs, sub)) {
    hb_blob_t* cff = hb_face_reference_table(sub.face, HB_TAG('C', 'F', 'F', ' '));
    writer.stream(program, "/Subtype /Type1C", blobView(cff));
    hb_blob_destroy(cff);
  } else {
    // The descriptor refers to this number in either case, so a stream is written even if the
    // subset fails.
    writer.stream(program, "/Subtype /Type1C", "");
  }
  const std::array<CodeName, 256>& names = standardNames();
  // Differences and Widths run over every code from first to last, since a gap would shift those
  // after it. With only A and C used the names are 65 /A /.notdef /C; the unused B still has its
  // width.
  std::string differences = "[";
  differences += std::to_string(first);
  std::string widths = "[";
  std::vector<std::pair<unsigned, std::uint32_t>> characters;
  for (int code = first; code <= last; ++code) {
    const bool named = used_[code] && glyphs_[code] != 0;
    differences += " /" + (named ? names[code].name : std::string(".notdef"));
    widths += std::to_string(widths_[code]) + (code == last ? "" : " ");
    if (named) characters.emplace_back(code, names[code].character);
  }
  writer.stream(toUnicode, "", toUnicodeCMap(characters, 1));
  // Equal widths for i and m are taken as a fixed pitch. Flags 33 is fixed pitch plus nonsymbolic,
  // 34 serif plus nonsymbolic.
  const bool fixedPitch = widths_['i'] == widths_['m'];
  writer.object(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
                                std::to_string(fixedPitch ? 33 : 34) + " " + face_->metricsEntries() +
                                " /FontFile3 " + ref(program) + " >>");
  writer.object(number, "<< /Type /Font /Subtype /Type1 /BaseFont /" + name + " /FirstChar " +
                            std::to_string(first) + " /LastChar " + std::to_string(last) + " /Widths " + widths +
                            "] /Encoding << /Type /Encoding /Differences " + differences + "] >> /FontDescriptor " +
                            ref(descriptor) + " /ToUnicode " + ref(toUnicode) + " >>");
}

std::unique_ptr<GlyphFont> GlyphFont::open(const std::string& path, int index, std::string& error) {
  std::unique_ptr<Face> face = Face::open(path, index, error);
  if (!face) return nullptr;
  std::unique_ptr<GlyphFont> font(new GlyphFont);
  // A width of -1 marks a glyph not used yet, and a character of 0 keeps it out of the ToUnicode
  // map; use() fills both. The count is read before `face` is moved away.
  font->widths_.assign(face->glyphCount(), -1);
  font->characters_.assign(face->glyphCount(), 0);
  font->face_ = std::move(face);
  return font;
}

std::uint16_t GlyphFont::glyph(std::uint32_t character) const {
  if (character < 0x10000) {
    // The table for the first 65536 characters is made on the first lookup and filled one
    // character at a time. kNotLooked keeps a character not yet asked for apart from a 0, which
    // means the lookup gave no usable glyph.
    if (glyphOf_.empty()) glyphOf_.assign(0x10000, kNotLooked);
    std::uint32_t& known = glyphOf_[character];
    if (known == kNotLooked) {
      hb_codepoint_t glyph = 0;
      known = hb_font_get_nominal_glyph(face_->font(), character, &glyph) && glyph <= 0xFFFF ? glyph : 0;
    }
    return static_cast<std::uint16_t>(known);
  }
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(face_->font(), character, &glyph) || glyph > 0xFFFF) return 0;
  return static_cast<std::uint16_t>(glyph);
}

int GlyphFont::use(std::uint16_t glyph, std::uint32_t character, int advance) {
  if (glyph >= widths_.size()) return 0;
  anyUsed_ = true;
  // The first use fixes the glyph's width and character for the whole font, since a PDF font has
  // one width per code. Later uses get the difference: 500 recorded and 520 asked returns -20,
  // which the caller can make up for.
  if (widths_[glyph] < 0) {
    widths_[glyph] = static_cast<std::int16_t>(advance);
    characters_[glyph] = character;
  }
  return widths_[glyph] - advance;
}

void GlyphFont::write(ObjectWriter& writer, int number) const {
  std::vector<std::uint32_t> glyphs;
  // Starts at 1, since subset() adds .notdef itself. The list comes out in rising order, which the
  // runs of widths and glyphs.back() below rely on.
  for (std::size_t g = 1; g < widths_.size(); ++g)
    if (widths_[g] >= 0) glyphs.push_back(static_cast<std::uint32_t>(g));
  const std::string name = subsetTag(glyphs, face_->postScriptName()) + face_->postScriptName();
  const int cidFont = writer.reserve(), descriptor = writer.reserve(), program = writer.reserve(),
            cidToGid = writer.reserve(), toUnicode = writer.reserve();
  SubsetResult sub;
  if (subset(*face_, glyphs, sub)) {
    hb_blob_t* file = hb_face_reference_blob(sub.face);
    writer.stream(program, "", blobView(file));
    hb_blob_destroy(file);
  } else {
    writer.stream(program, "", "");
  }
  // The codes are the face's glyph numbers; the subset numbers them anew.
  std::string map;
  const std::uint32_t lastGlyph = glyphs.empty() ? 0 : glyphs.back();
  // Two bytes for each code up to the last glyph used; codes not used stay zero, which leads them
  // to .notdef. With no glyphs the map is one zero entry.
  map.assign(2 * (static_cast<std::size_t>(lastGlyph) + 1), '\0');
  std::string widths = "[";
  std::vector<std::pair<unsigned, std::uint32_t>> characters;
  // Neighbouring glyphs share one start number: glyphs 5, 6, 7 and 20 give a run at 5 with three
  // widths and another at 20 with one. `end` begins at i, so each round takes at least one glyph.
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t end = i;
    widths += std::to_string(glyphs[i]) + " [";
    for (; end < glyphs.size() && glyphs[end] == glyphs[i] + (end - i); ++end)
      widths += std::to_string(widths_[glyphs[end]]) + " ";
    widths += "] ";
    i = end;
  }
  widths += "]";
  for (std::uint32_t g : glyphs) {
    // The size test covers a subset that failed before its numbering was known. Glyph 300
    // renumbered to 5 puts 0 and 5 at bytes 600 and 601, high byte first.
    const std::uint32_t n = g < sub.newOf.size() ? sub.newOf[g] : 0;
    map[2 * g] = static_cast<char>(n >> 8);
    map[2 * g + 1] = static_cast<char>(n & 0xFF);
    if (characters_[g] != 0) characters.emplace_back(g, characters_[g]);
  }
  writer.stream(cidToGid, "", map);
  writer.stream(toUnicode, "", toUnicodeCMap(characters, 2));
  writer.object(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 6 " +
                                face_->metricsEntries() + " /FontFile2 " + ref(program) + " >>");
  writer.object(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                             ref(descriptor) + " /DW 1000 /W " + widths + " /CIDToGIDMap " + ref(cidToGid) + " >>");
  // Identity-H takes each two-byte code as the CID unchanged, and the CIDToGIDMap turns it into
  // the subset's glyph, so page text can be written before the subset exists.
  writer.object(number, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                            " /Encoding /Identity-H /DescendantFonts [" + ref(cidFont) + "] /ToUnicode " +
                            ref(toUnicode) + " >>");
}

}  // namespace tavox::pdf
