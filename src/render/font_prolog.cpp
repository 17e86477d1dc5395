#include "render/font_prolog.h"

#include "render/cmap_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace tavox::render {

namespace {

constexpr std::string_view kFamily = "Ryumin-Light";

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.';
}

// Collects the CMap names that follow the family name in `text`; a name
// that runs to the end of the text is left for the next chunk.
std::size_t collectNames(std::string_view text, bool atEnd, std::set<std::string>& cmaps) {
  std::size_t from = 1, resume = text.size();
  while ((from = text.find(kFamily, from)) != std::string_view::npos) {
    std::size_t start = from + kFamily.size();
    std::size_t end = start;
    while (end < text.size() && isNameChar(text[end])) ++end;
    if (end == text.size() && !atEnd) {
      resume = from - 1;  // with the slash before it
      break;
    }
    // A name literal ("/Ryumin-Light-H"), not the words of a text line.
    bool literal = from > 0 && text[from - 1] == '/';
    if (literal && end > start + 1 && (text[start] == '-' || text[start] == '.')) {
      std::string name(text.substr(start + 1, end - start - 1));
      if (knownCMap(name)) cmaps.insert(name);
    }
    from = end;
  }
  if (resume == text.size() && !atEnd) {
    // Keep a tail that may hold the start of the name, its slash included.
    resume = text.size() > kFamily.size() + 1 ? text.size() - kFamily.size() - 1 : 0;
  }
  return resume;
}

std::string escapeString(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

bool japaneseFontCMaps(const std::string& documentPath, std::set<std::string>& cmaps,
                       std::string& error) {
  int fd = ::open(documentPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the document " + documentPath + ": " + std::strerror(errno);
    return false;
  }
  constexpr std::size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::size_t kept = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer.get() + kept, kChunk - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the document " + documentPath + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    std::size_t size = kept + static_cast<std::size_t>(n);
    bool atEnd = n == 0;
    std::size_t resume = collectNames(std::string_view(buffer.get(), size), atEnd, cmaps);
    if (atEnd) break;
    kept = size - resume;
    if (kept > 256) kept = 0;  // no font name is that long
    std::memmove(buffer.get(), buffer.get() + size - kept, kept);
  }
  ::close(fd);
  return true;
}

std::string cidFontMap(const FontFile& font) {
  return "/TavoxMincho << /FileType /TrueType /Path (" + escapeString(font.path) +
         ") /SubfontID " + std::to_string(font.faceIndex) + " /CSI [(Japan1) 6] >> ;\n";
}

// Mends the substitute font's advance widths in its hmtx table where they
// differ from the cell: one em for the CIDs of two-byte codes, half an em
// for those of one-byte codes (IPA Mincho gives the minus sign and the arc
// half an em, which would pull the rest of their run half a cell left).
// Done once on the font's tables rather than by a CDevProc, which would
// run for every character shown and double the time of a Japanese
// document. A font laid out otherwise keeps its own widths.
constexpr const char* kMendWidths = R"(mark {
  /font /TavoxMincho /CIDFont findresource def
  /sfnts font /sfnts get def
  /dir sfnts 0 get def
  /u16 { 2 copy get 8 bitshift 3 1 roll 1 add get add } bind def
  /u32 { 2 copy u16 16 bitshift 3 1 roll 2 add u16 add } bind def
  % offset in the font -> string, offset in the string (odd pad bytes skipped)
  /locate { sfnts { dup length dup 2 mod sub 2 index 1 index lt { pop exch exit } if
                    3 -1 roll exch sub exch pop } forall } bind def
  /table { /tag exch def -1 0 1 dir 4 u16 1 sub { 16 mul 12 add dup dir exch 4 getinterval tag eq
           { dir exch 8 add u32 exch pop } { pop } ifelse } for } bind def
  /head (head) table def /hhea (hhea) table def /hmtx (hmtx) table def
  head 0 lt hhea 0 lt hmtx 0 lt or or { stop } if
  head 12 add locate u32 16#5F0F3CF5 ne { stop } if
  /em head 18 add locate u16 def
  /metrics hhea 34 add locate u16 def
  hmtx locate /hpos exch def /hstr exch def
  hstr length hpos sub metrics 4 mul lt { stop } if
  /cidmap font /CIDMap get def
  cidmap type /arraytype ne { stop } if
  /cidbytes 0 cidmap { length add } forall def
  /gid { 2 mul dup 2 add cidbytes gt { pop 0 }
         { cidmap { 2 copy length lt { exch u16 exit } if length sub } forall } ifelse } bind def
  /setadvance { exch 4 mul hpos add exch hstr 2 index 2 index -8 bitshift put
                hstr 3 1 roll exch 1 add exch 255 and put } bind def
  /mend { /width exch def /ranges exch def
    0 2 ranges length 2 sub { dup ranges exch get exch 1 add ranges exch get
      1 exch { gid dup 0 gt 1 index metrics lt and
               { dup 4 mul hpos add hstr exch u16 width ne { width setadvance } { pop } ifelse }
               { pop } ifelse } for } for } bind def
  TavoxFullWidth em mend
  TavoxHalfWidth em 2 idiv mend
} stopped pop cleartomark
)";

std::string japaneseFontSetup(const std::set<std::string>& cmaps) {
  CMapTables tables = cmapTables(cmaps);
  std::string out = "20 dict begin\n/TavoxFullWidth " + tables.fullWidthCids + " def\n/TavoxHalfWidth " +
                    tables.halfWidthCids + " def\n" + kMendWidths + "end\n";
  out +=
      "% Ryumin-Light from the installed font, with the code to Unicode map from\n"
      "% which pdfwrite makes the fonts' ToUnicode (the PDF's text can be\n"
      "% searched and copied).\n"
      "/TavoxMincho /CIDFont findresource\n"
      "dup length 1 add dict begin\n"
      "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
      "  /FontInfo 1 dict dup /GlyphNames2Unicode\n" +
      tables.unicodeMap +
      "\n  put def\n"
      "  currentdict\n"
      "end\n"
      "/Ryumin-Light exch /CIDFont defineresource pop\n";
  if (!tables.unicodeCodesMap.empty()) {
    out +=
        "% The same for the fonts of a Unicode CMap, whose codes would meet H's.\n"
        "/TavoxMincho /CIDFont findresource\n"
        "dup length 1 add dict begin\n"
        "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
        "  /FontInfo 1 dict dup /GlyphNames2Unicode\n" +
        tables.unicodeCodesMap +
        "\n  put def\n"
        "  currentdict\n"
        "end\n"
        "/Ryumin-Light-Unicode exch /CIDFont defineresource pop\n";
  }
  for (const std::string& cmap : cmaps) {
    const char* cidFont = isUnicodeCMap(cmap) ? "Ryumin-Light-Unicode" : "Ryumin-Light";
    // The formatter names the half-width font with a dot; the usual name has a hyphen.
    for (const char* joint : {"-", "."})
      out += "/" + std::string(kFamily) + joint + cmap + " /" + cmap + " [/" + cidFont +
             " /CIDFont findresource] composefont pop\n";
  }
  return out;
}

std::string noJapaneseFontSetup(const std::string& noFontMarker) {
  return "(" + escapeString(noFontMarker) + "\\n) print flush quit\n";
}

std::string fontProlog(const std::set<std::string>& cmaps, const std::string& pageMarker,
                       const std::string& setupFile) {
  std::string out =
      "% Each page's end, for the renderer's progress.\n"
      "<< /EndPage { exch pop dup 2 ne { (" + escapeString(pageMarker) +
      "\\n) print flush } if 2 ne } bind >> setpagedevice\n";
  if (cmaps.empty()) return out;
  // The Japanese fonts are set up when the document first asks for one, in
  // global VM, so that no page's restore throws them away; a document
  // without Japanese text costs nothing of it.
  // The names, and /ready once the fonts are made: a change to this global
  // dictionary outlives the page's restore, so the setup runs once.
  out += "currentglobal true setglobal\n/TavoxJapaneseFonts " + std::to_string(2 * cmaps.size() + 1) +
         " dict def\nTavoxJapaneseFonts /ready false put\n";
  for (const std::string& cmap : cmaps)
    for (const char* joint : {"-", "."})
      out += "TavoxJapaneseFonts /" + std::string(kFamily) + joint + cmap + " true put\n";
  out += "/TavoxSetUpJapaneseFonts {\n"
         "  currentglobal true setglobal TavoxJapaneseFonts /ready true put\n"
         "  (" + escapeString(setupFile) + ") run setglobal\n"
         "} bind def\n";
  out += "setglobal\n"
         "/TavoxWantsJapaneseFonts { TavoxJapaneseFonts /ready get not\n"
         "  { TavoxJapaneseFonts exch known { TavoxSetUpJapaneseFonts } if } { pop } ifelse } bind def\n"
         "/findfont { dup TavoxWantsJapaneseFonts systemdict /findfont get exec } bind def\n"
         "/selectfont { 1 index TavoxWantsJapaneseFonts systemdict /selectfont get exec } bind def\n";
  return out;
}

}  // namespace tavox::render
