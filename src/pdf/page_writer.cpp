// The PDF page writer. Each sheet's content stream draws what the
// PostScript document draws, in the same order and the same spaces: the
// canvas follows the PostScript's translations, rotation and scales, and
// the lengths its DefPitch defines (the frame's width and height, the top
// line and the pitch), including where a length defined for one sheet
// stays in force on the next.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "decoding/extra_tables.h"
#include "decoding/file_name.h"
#include "decoding/jis0208_table.h"
#include "pdf/canvas.h"
#include "pdf/fonts.h"
#include "pdf/object_writer.h"
#include "pdf/pdf.h"
#include "render/japanese_font.h"

namespace tavox::pdf {

namespace {

constexpr const char* kUrwDirectory = "/usr/share/fonts/opentype/urw-base35/";
constexpr const char* kCourierFiles[4] = {"NimbusMonoPS-Regular.otf", "NimbusMonoPS-Bold.otf",
                                          "NimbusMonoPS-Italic.otf", "NimbusMonoPS-BoldItalic.otf"};
constexpr const char* kTimesFiles[4] = {"NimbusRoman-Regular.otf", "NimbusRoman-Italic.otf",
                                        "NimbusRoman-Bold.otf", "NimbusRoman-BoldItalic.otf"};

bool rotatedSheets(SheetArrangement arrangement) {
  return arrangement == SheetArrangement::LandscapeTwoUp || arrangement == SheetArrangement::Wide ||
         arrangement == SheetArrangement::LeftRight;
}

// ".N" as the PostScript writes a line width from a whole number.
double tenthsWidth(int n) {
  double value = n;
  while (value >= 1) value /= 10;
  return value;
}

// JIS X 0208 (7-bit pairs) to Unicode, from the decoder's own table read
// backwards: of a character that has two code points, the higher (the
// full-width form JIS X 0208 maps to, as the fonts' CMaps read it).
std::vector<std::uint16_t> jisToUnicode() {
  std::vector<std::uint16_t> table(94 * 94, 0);
  for (std::uint32_t code = 0x80; code <= 0xFFFF; ++code) {
    const std::uint16_t jis = utf8::jisOf(code);
    const int first = jis >> 8, second = jis & 0xFF;
    if (first >= 0x21 && first <= 0x7E && second >= 0x21 && second <= 0x7E)
      table[static_cast<std::size_t>((first - 0x21) * 94 + second - 0x21)] = static_cast<std::uint16_t>(code);
  }
  return table;
}

struct LineRecord {
  int row = 0;
  std::string text;  // the prefix and the text, one byte a column from column 0
  int textStart = 0;  // the text's first column (lineNumberWidth + shift)
  std::vector<FormFeedMark> formFeeds;
};

struct RunRecord {
  JapaneseFont font = JapaneseFont::TwoByte;
  int column = 0;  // from column 0
  int row = 0;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

struct PdfPageWriter::State {
  State(DocumentDestination& out, const PdfSetup& s) : setup(s), writer(out), canvas(s.width, s.height) {}

  PdfSetup setup;
  ObjectWriter writer;
  Canvas canvas;
  std::string error;
  bool finished = false;

  int catalog = 0, pageTree = 0, info = 0, resources = 0, logoObject = 0;
  std::vector<int> kids;
  std::string title;

  // The source's look.
  PageStyle style;
  Bitmap logo;
  bool haveLogo = false;
  int lineCount = 0;
  std::string date, fileName;
  bool documentBegun = false;
  bool sheetOpen = false;
  bool sheetRotated = false;

  // The fonts, by file: opened when first shown.
  struct LatinFont {
    std::unique_ptr<SimpleFont> font;
    int object = 0;
    std::string name;
  };
  std::map<std::string, LatinFont> latin;
  const char* lastLatinFile = nullptr;
  LatinFont* lastLatin = nullptr;
  std::unique_ptr<GlyphFont> japanese;
  int japaneseObject = 0;
  bool japaneseLooked = false;
  std::vector<std::uint16_t> jisTable;

  // The page being made.
  std::vector<LineRecord> lines;
  std::size_t lineCountOnPage = 0;
  std::vector<RunRecord> runs;
  std::size_t runCountOnPage = 0;
  std::vector<RuledSegment> rules;
  JapaneseFont currentJapanese = JapaneseFont::TwoByte;
  double separatorEnd = 0;  // where a left half's separators end; 0: the frame's edge

  LatinFont* latinFont(const char* file);
  GlyphFont* japaneseFont();
  void beginDocument();
  void beginSheet();
  void endSheet();
  void writeEnd();

  // Drawing.
  std::string& out() { return canvas.content(); }
  void number(double v) {
    appendNumber(out(), v);
    out() += ' ';
  }
  void showLatin(LatinFont& font, std::string_view text);
  void showJapanese(std::uint32_t character, int advance);
  void flushJapanese();
  std::string japaneseText;  // shown, not yet written
  bool japaneseAdjusted = false;
  void headerText(const HeaderPlacement& h, int pageNumber);
  void pageNumber(bool half, bool rightHalf, long long printed);
  void logoAt(double x);
  void body(bool headerInside, int headerNumber);
  void drawPage();
  void drawLine(const LineRecord& line, std::size_t& nextRun, const std::vector<std::size_t>& order);
  void formFeed(const LineRecord& line, const FormFeedMark& mark, double baseline);
  void moveToLine(int row);
  void textFont(std::string_view name);
  void endText();
  bool textOpen = false;
  double lineAt = 0;        // the last line's baseline, as the reader computes it
  double leading = 0;       // the text object's TL, as written
  int lineRow = 0;          // the last line's row
  std::string currentFont;  // in the open text object
  double baseline(int row) const {
    const Pitch& p = canvas.defined();
    return p.uppos - p.linePitch * (row + 3);
  }
};

PdfPageWriter::State::LatinFont* PdfPageWriter::State::latinFont(const char* file) {
  // Every line asks for the body's face again: the last answer is kept.
  if (file == lastLatinFile) return lastLatin;
  lastLatinFile = file;
  auto found = latin.find(file);
  if (found != latin.end()) return lastLatin = found->second.font ? &found->second : nullptr;
  LatinFont& entry = latin[file];
  lastLatin = &entry;
  std::string why;
  entry.font = SimpleFont::open(std::string(kUrwDirectory) + file, why);
  if (!entry.font) {
    lastLatin = nullptr;
    if (error.empty()) error = why + ": install fonts-urw-base35";
    return nullptr;
  }
  entry.object = writer.reserve();
  entry.name = "F" + std::to_string(latin.size());
  return &entry;
}

GlyphFont* PdfPageWriter::State::japaneseFont() {
  if (japaneseLooked) return japanese.get();
  japaneseLooked = true;
  jisTable = jisToUnicode();
  std::optional<render::FontFile> file = render::findJapaneseFont();
  std::string why;
  if (file) japanese = GlyphFont::open(file->path, file->faceIndex, why);
  if (!japanese) {
    if (error.empty()) error = render::kNoJapaneseFontWords;
    return nullptr;
  }
  japaneseObject = writer.reserve();
  return japanese.get();
}

void PdfPageWriter::State::beginDocument() {
  documentBegun = true;
  catalog = writer.reserve();
  pageTree = writer.reserve();
  info = writer.reserve();
  resources = writer.reserve();
  // The prologue's DefPitch, in the sheet's own space.
  canvas.defPitch(lineCount);
}

void PdfPageWriter::State::beginSheet() {
  canvas.reset();
  canvas.take();
  sheetOpen = true;
  sheetRotated = rotatedSheets(style.arrangement());
  // Ink is black; the content stream starts in the graphics state's
  // defaults, as a PostScript page does.
}

void PdfPageWriter::State::endSheet() {
  if (!sheetOpen) return;
  sheetOpen = false;
  canvas.reset();
  const int content = writer.reserve(), page = writer.reserve();
  writer.stream(content, "", canvas.take());
  std::string dictionary = "<< /Type /Page /Parent " + std::to_string(pageTree) + " 0 R /MediaBox [0 0 ";
  appendNumber(dictionary, setup.width);
  dictionary += ' ';
  appendNumber(dictionary, setup.height);
  dictionary += "]";
  // A turned sheet is shown the way its text reads.
  if (sheetRotated) dictionary += " /Rotate 90";
  dictionary += " /Resources " + std::to_string(resources) + " 0 R /Contents " + std::to_string(content) + " 0 R >>";
  writer.object(page, dictionary);
  kids.push_back(page);
  if (setup.onSheet) setup.onSheet(static_cast<int>(kids.size()));
}

void PdfPageWriter::State::showLatin(LatinFont& font, std::string_view text) {
  font.font->use(text);
  out() += '(';
  putLiteral(out(), text);
  out() += ") Tj\n";
}

// One character in the Japanese font, advancing `advance` thousandths of
// the size.
void PdfPageWriter::State::showJapanese(std::uint32_t character, int advance) {
  GlyphFont* font = japaneseLooked ? japanese.get() : japaneseFont();
  if (font == nullptr) return;
  const std::uint16_t glyph = font->glyph(character);
  const int excess = font->use(glyph, character, advance < 0 ? font->naturalWidth(glyph) : advance);
  if (japaneseText.empty()) japaneseText += '(';
  // The glyph's two bytes, escaped as a literal string escapes them.
  for (const char c : {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xFF)}) {
    if (c == '\\' || c == '(' || c == ')') {
      japaneseText += '\\';
      japaneseText += c;
    } else if (c == '\r') {
      japaneseText += "\\r";
    } else {
      japaneseText += c;
    }
  }
  if (excess != 0) {
    japaneseText += ") " + std::to_string(excess) + " (";
    japaneseAdjusted = true;
  }
}

// The characters shown since the last flush, as one string (an array with
// the steps of the glyphs whose widths differ from their advance).
void PdfPageWriter::State::flushJapanese() {
  if (japaneseText.empty()) return;
  japaneseText += ')';
  if (japaneseAdjusted) {
    out() += '[';
    out() += japaneseText;
    out() += "] TJ\n";
  } else {
    out() += japaneseText;
    out() += " Tj\n";
  }
  japaneseText.clear();
  japaneseAdjusted = false;
}

// The header line: date, file name, "page N", on the top line of the
// space in force.
void PdfPageWriter::State::headerText(const HeaderPlacement& h, int pageNumber) {
  LatinFont* font = latinFont(kTimesFiles[2]);
  if (font == nullptr) return;
  const double top = canvas.defined().uppos;
  auto startAt = [&](double x) {
    out() += "BT /" + font->name + " " + std::to_string(h.fontSize) + " Tf ";
    number(x);
    number(top);
    out() += "Td\n";
  };
  startAt(0);
  showLatin(*font, date);
  out() += "ET\n";
  startAt(h.nameX);
  if (!hasNonAscii(fileName)) {
    showLatin(*font, fileName);
  } else {
    const std::vector<std::uint16_t> characters = fileNameCharacters(fileName);
    for (std::size_t k = 0; k < characters.size();) {
      if (characters[k] < 0x80) {
        std::string ascii;
        for (; k < characters.size() && characters[k] < 0x80; ++k) ascii += static_cast<char>(characters[k]);
        showLatin(*font, ascii);
        continue;
      }
      if (japaneseFont() == nullptr) return;
      out() += "/J " + std::to_string(h.fontSize) + " Tf\n";
      for (; k < characters.size() && characters[k] >= 0x80; ++k) showJapanese(characters[k], -1);
      flushJapanese();
      out() += "/" + font->name + " " + std::to_string(h.fontSize) + " Tf\n";
    }
  }
  out() += "ET\n";
  startAt(h.pageX);
  showLatin(*font, "page " + std::to_string(pageNumber));
  out() += "ET\n";
}

// The sheet's number, centred under the sheet or its half, 24 points up.
void PdfPageWriter::State::pageNumber(bool half, bool rightHalf, long long printed) {
  LatinFont* font = latinFont(kTimesFiles[static_cast<int>(style.pageNumberFont)]);
  if (font == nullptr) return;
  const std::string text = std::to_string(printed);
  const double frameWidth = canvas.defined().frameWidth;
  double x = ((half ? frameWidth / 2 : frameWidth) - static_cast<double>(font->font->width(text)) * 12 / 1000) / 2;
  if (rightHalf) x += frameWidth / 2;
  out() += "BT /" + font->name + " 12 Tf ";
  number(x);
  out() += "24 Td\n";
  showLatin(*font, text);
  out() += "ET\n";
}

// The logo, one point a pixel, its lower left corner at (x, 24).
void PdfPageWriter::State::logoAt(double x) {
  out() += "q ";
  number(logo.width);
  out() += "0 0 ";
  number(logo.height);
  number(x);
  out() += "24 cm /Logo Do Q\n";
}

// The page's body: its scale, the header inside it for left/right
// halves, its lines and Japanese.
void PdfPageWriter::State::body(bool headerInside, int headerNumber) {
  canvas.save();
  canvas.scale(4.0 / style.scaleDivisor());
  canvas.defPitch(lineCount);
  if (headerInside && style.header) headerText(style.headerPlacement(), headerNumber);
}

// The dashed line of a form feed, one unit under the line's baseline from
// the text's start; across the form feed's cell one pitch up when text
// follows it, then on to the page's right edge.
void PdfPageWriter::State::formFeed(const LineRecord& line, const FormFeedMark& mark, double base) {
  const int lnw = style.lineNumberWidth;
  double y = base - 1;
  out() += "q [9 3] 0 d ";
  number(tenthsWidth(style.dashWidth));
  out() += "w ";
  number(6.0 * line.textStart);
  number(y);
  out() += "m ";
  if (mark.textFollows) {
    number(6.0 * (mark.column + lnw));
    number(y);
    out() += "l ";
    y += canvas.defined().linePitch;
    number(6.0 * (mark.column + lnw + 1));
    number(y);
    out() += "l ";
  }
  number(separatorEnd > 0 ? separatorEnd : canvas.defined().frameWidth);
  number(y);
  out() += "l S Q\n";
}

namespace {

// The columns a run covers: two a character of JIS X 0208, one a
// half-width katakana.
int runCells(const RunRecord& run, std::size_t characters) {
  return run.font == JapaneseFont::HalfWidth ? static_cast<int>(characters) : 2 * static_cast<int>(characters);
}

}  // namespace

// One display line as one line of text: its Courier text and the Japanese
// standing over its blanks, in reading order, each Japanese character
// advancing exactly its cells, so that the text reads as the line does.
void PdfPageWriter::State::drawLine(const LineRecord& line, std::size_t& nextRun,
                                    const std::vector<std::size_t>& order) {
  LatinFont* courier = latinFont(kCourierFiles[static_cast<int>(style.bodyFont)]);
  if (courier == nullptr) return;
  const bool hasRuns = nextRun < order.size() && runs[order[nextRun]].row == line.row;
  if (line.text.empty() && !hasRuns) return;
  moveToLine(line.row);
  std::size_t at = 0;  // the column the text has reached
  for (; nextRun < order.size() && runs[order[nextRun]].row == line.row; ++nextRun) {
    const RunRecord& run = runs[order[nextRun]];
    const std::size_t start = static_cast<std::size_t>(std::max(run.column, 0));
    if (start > at) {
      // The text up to the run; blanks where the text was cut short.
      std::string piece = line.text.substr(std::min(at, line.text.size()), start - std::min(at, line.text.size()));
      if (at + piece.size() < start) piece.append(start - at - piece.size(), ' ');
      textFont(courier->name);
      showLatin(*courier, piece);
    }
    // Without the Japanese font the run is passed over (the document fails).
    if (japaneseFont() != nullptr) textFont("J");
    std::size_t characters = 0;
    int cells = 0;
    switch (run.font) {
      case JapaneseFont::TwoByte:
        // The text ends at its first NUL.
        for (std::size_t k = 0; k + 1 < run.bytes.size() && run.bytes[k] != 0 && run.bytes[k + 1] != 0; k += 2) {
          const int first = run.bytes[k] & 0x7F, second = run.bytes[k + 1] & 0x7F;
          std::uint32_t character = 0;
          if (first >= 0x21 && first <= 0x7E && second >= 0x21 && second <= 0x7E)
            character = jisTable[static_cast<std::size_t>((first - 0x21) * 94 + second - 0x21)];
          showJapanese(character, 1200);
          ++characters;
        }
        break;
      case JapaneseFont::HalfWidth:
        for (std::uint8_t b : run.bytes) {
          if (b == 0) break;
          showJapanese(b >= 0xA1 && b <= 0xDF ? 0xFF61u + (b - 0xA1u) : 0, 600);
          ++characters;
        }
        break;
      case JapaneseFont::Ucs2:
        if (run.bytes.size() >= 2) {
          // One column for the font's proportional Latin, two for the rest.
          const std::uint32_t code = static_cast<std::uint32_t>(run.bytes[0] << 8 | run.bytes[1]);
          const bool narrow = extra::kindOf(code) == extra::Kind::Narrow;
          showJapanese(code, narrow ? 600 : 1200);
          cells = narrow ? 1 : 2;
        }
        break;
    }
    flushJapanese();
    if (run.font != JapaneseFont::Ucs2) cells = runCells(run, characters);
    at = start + static_cast<std::size_t>(cells);
  }
  if (at < line.text.size()) {
    textFont(courier->name);
    showLatin(*courier, std::string_view(line.text).substr(at));
  }
}

// The page's lines are one text object: its leading is the line pitch, so
// that each next row is a T* (a gap of a few rows a T* each, anything else
// a step to the baseline), and a font is set only where it changes. The
// baselines are followed as the reader adds the steps up, so that no
// rounding adds up.
void PdfPageWriter::State::moveToLine(int row) {
  constexpr int kMostNextLines = 4;
  const double y = baseline(row);
  auto stepTo = [&](double target) {
    const double step = static_cast<double>(std::llround((target - lineAt) * 1000)) / 1000;
    out() += "0 ";
    number(step);
    out() += "Td\n";
    lineAt += step;
  };
  if (!textOpen) {
    textOpen = true;
    leading = static_cast<double>(std::llround(canvas.defined().linePitch * 1e6)) / 1e6;
    out() += "BT\n";
    appendNumber(out(), leading, 6);
    out() += " TL\n";
    lineAt = 0;
    stepTo(y);
  } else if (row > lineRow && row - lineRow <= kMostNextLines) {
    for (int k = lineRow; k < row; ++k) {
      out() += "T*\n";
      lineAt -= leading;
    }
  } else {
    stepTo(y);
  }
  lineRow = row;
}

void PdfPageWriter::State::textFont(std::string_view name) {
  if (name == currentFont) return;
  currentFont.assign(name);
  out() += '/';
  out() += name;
  out() += " 10 Tf\n";
}

void PdfPageWriter::State::endText() {
  if (textOpen) out() += "ET\n";
  textOpen = false;
  currentFont.clear();
}

void PdfPageWriter::State::drawPage() {
  // Ruled lines under the characters they join.
  for (const RuledSegment& rule : rules) {
    out() += "q ";
    number(rule.thick ? 1.1 : tenthsWidth(style.ruleAdjustment + 5));
    out() += "w ";
    number(6.0 * rule.column + 10);
    number(baseline(rule.row) + 3.7);
    out() += "m ";
    number(6.0 * rule.column + 10 + 12.0 * rule.length - 10);
    number(baseline(rule.row) + 3.7);
    out() += "l S Q\n";
  }
  std::vector<std::size_t> order(runCountOnPage);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return runs[a].row != runs[b].row ? runs[a].row < runs[b].row : runs[a].column < runs[b].column;
  });
  // The form-feed separators, outside the text object.
  for (std::size_t i = 0; i < lineCountOnPage; ++i)
    for (const FormFeedMark& mark : lines[i].formFeeds) formFeed(lines[i], mark, baseline(lines[i].row));
  std::size_t nextRun = 0;
  LineRecord empty;
  for (std::size_t i = 0; i < lineCountOnPage; ++i) {
    const LineRecord& line = lines[i];
    // Runs on rows that have no line of their own come first.
    while (nextRun < order.size() && runs[order[nextRun]].row < line.row) {
      empty.row = runs[order[nextRun]].row;
      drawLine(empty, nextRun, order);
    }
    drawLine(line, nextRun, order);
  }
  while (nextRun < order.size()) {
    empty.row = runs[order[nextRun]].row;
    drawLine(empty, nextRun, order);
  }
  endText();
  lineCountOnPage = 0;
  runCountOnPage = 0;
  rules.clear();
}

void PdfPageWriter::State::writeEnd() {
  finished = true;
  if (sheetOpen) endSheet();
  std::string fonts;
  for (auto& [file, entry] : latin) {
    if (!entry.font) continue;
    entry.font->write(writer, entry.object);
    fonts += " /" + entry.name + " " + std::to_string(entry.object) + " 0 R";
  }
  if (japanese) {
    japanese->write(writer, japaneseObject);
    fonts += " /J " + std::to_string(japaneseObject) + " 0 R";
  }
  std::string dictionary = "<< /Font <<" + fonts + " >>";
  if (logoObject != 0) {
    const int bytesPerRow = (logo.width + 7) / 8;
    std::string samples(logo.bytes.size(), '\0');
    // X BitMap rows hold their leftmost pixel in bit 0 and set bits for
    // black; the image's rows hold it in the top bit, black as 0.
    for (std::size_t i = 0; i < logo.bytes.size(); ++i) {
      unsigned mirrored = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (logo.bytes[i] & (1u << bit)) mirrored |= 0x80u >> bit;
      samples[i] = static_cast<char>(mirrored ^ 0xFFu);
    }
    (void)bytesPerRow;
    writer.stream(logoObject,
                  "/Type /XObject /Subtype /Image /Width " + std::to_string(logo.width) + " /Height " +
                      std::to_string(logo.height) + " /ColorSpace /DeviceGray /BitsPerComponent 1",
                  samples);
    dictionary += " /XObject << /Logo " + std::to_string(logoObject) + " 0 R >>";
  }
  writer.object(resources, dictionary + " >>");
  std::string tree = "<< /Type /Pages /Count " + std::to_string(kids.size()) + " /Kids [";
  for (std::size_t i = 0; i < kids.size(); ++i) tree += (i ? " " : "") + std::to_string(kids[i]) + " 0 R";
  writer.object(pageTree, tree + "] >>");
  writer.object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pageTree) + " 0 R >>");
  std::string infoDictionary = "<< /Producer (tavox)";
  if (!title.empty()) infoDictionary += " /Title " + textString(title);
  writer.object(info, infoDictionary + " >>");
  writer.finish(catalog, info);
}

PdfPageWriter::PdfPageWriter(DocumentDestination& out, const PdfSetup& setup)
    : state_(std::make_unique<State>(out, setup)) {
  state_->title = setup.title;
}

namespace {

// A run's document channel as the object writer's destination.
class SinkDestination : public DocumentDestination {
 public:
  explicit SinkDestination(DocumentSink& sink) : sink_(sink) {}
  int write(const char* data, std::size_t size) override {
    sink_.put(std::string_view(data, size));
    return sink_.writeError();
  }

 private:
  DocumentSink& sink_;
};

}  // namespace

PdfPageWriter::PdfPageWriter(DocumentSink& sink, const PdfSetup& setup, PdfResult* result)
    : sinkAdapter_(std::make_unique<SinkDestination>(sink)),
      state_(std::make_unique<State>(*sinkAdapter_, setup)),
      result_(result) {
  state_->title = setup.title;
}

PdfPageWriter::~PdfPageWriter() = default;

void PdfPageWriter::startSource(const SourceStart& source) {
  State& s = *state_;
  s.style = source.style;
  s.lineCount = source.lineCount;
  s.date = std::string(source.date);
  s.fileName = std::string(source.fileName);
  if (!s.documentBegun) s.beginDocument();
  if (s.title.empty() && !source.fileName.empty() && !source.contents) {
    // The name as the header shows it, as UTF-8.
    for (std::uint16_t c : fileNameCharacters(source.fileName)) {
      if (c < 0x80) {
        s.title += static_cast<char>(c);
      } else if (c < 0x800) {
        s.title += static_cast<char>(0xC0 | (c >> 6));
        s.title += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        s.title += static_cast<char>(0xE0 | (c >> 12));
        s.title += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s.title += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  if (source.style.logo != nullptr && s.logoObject == 0) {
    s.logo = *source.style.logo;
    s.logoObject = s.writer.reserve();
  }
}

void PdfPageWriter::startPage(const PageStart& page) {
  State& s = *state_;
  Canvas& canvas = s.canvas;
  const SheetArrangement arrangement = s.style.arrangement();
  const int columns = gridOf(s.style.format).columns;
  s.separatorEnd = !isLeftHalf(arrangement, page.position) ? 0
                   : arrangement == SheetArrangement::PortraitTwoUp ? 6 * columns + 48
                                                                    : 6 * columns + 24;
  auto rotation = [&] {
    canvas.defPitch(s.lineCount);
    canvas.translate(canvas.defined().frameWidth, 0);
    canvas.rotate90();
    canvas.defPitch(s.lineCount);
  };
  const bool numbered = page.numbers.sheet != 0;
  const double logoWidth = s.style.logo != nullptr ? s.style.logo->width : 0;
  const HeaderPlacement h = s.style.headerPlacement();
  if (page.sheet || !s.sheetOpen) {
    s.endSheet();
    s.beginSheet();
    if (rotatedSheets(arrangement)) rotation();
  }
  if (arrangement == SheetArrangement::LeftRight) {
    const int half = (page.position.before + page.position.pageIndex) % 2;
    const double frameWidth = canvas.defined().frameWidth;
    if (numbered && s.style.logo != nullptr)
      s.logoAt(half == 0 ? frameWidth / 2 - (logoWidth + 24) : frameWidth - (kLandscapeHalves[0] + logoWidth + 24));
    if (numbered && s.style.pageNumbers) s.pageNumber(true, half == 1, page.printedNumber);
    canvas.translate(kLandscapeHalves[half], 0);
    s.body(true, page.numbers.header);
    return;
  }
  const bool rightHalf = (arrangement == SheetArrangement::PortraitTwoUp ||
                          arrangement == SheetArrangement::LandscapeTwoUp) &&
                         page.position.pageIndex % 2 == 1;
  if (rightHalf) {
    canvas.translate(arrangement == SheetArrangement::PortraitTwoUp ? kPortraitTwoUpHalves[1] : kLandscapeHalves[1], 0);
    s.body(false, 0);
    return;
  }
  if (numbered && s.style.logo != nullptr) s.logoAt(canvas.defined().frameWidth - (logoWidth + 24));
  if (numbered && s.style.pageNumbers) s.pageNumber(false, false, page.printedNumber);
  switch (arrangement) {
    case SheetArrangement::Portrait:
      canvas.translate(kPortraitLeftEdge[static_cast<int>(s.style.format)], 0);
      break;
    case SheetArrangement::PortraitTwoUp:
      canvas.translate(kPortraitTwoUpHalves[0], 0);
      break;
    default:
      canvas.translate(kLandscapeHalves[0], 0);
      break;
  }
  if (s.style.header) s.headerText(h, page.numbers.header);
  s.body(false, 0);
}

void PdfPageWriter::line(const TextLine& line) {
  State& s = *state_;
  if (s.lines.size() == s.lineCountOnPage) s.lines.emplace_back();
  LineRecord& record = s.lines[s.lineCountOnPage++];
  record.row = line.row;
  record.textStart = s.style.lineNumberWidth + line.shift();
  TextLine::LabelRoom room;
  record.text.assign(line.labelText(room));
  if (record.text.size() < static_cast<std::size_t>(record.textStart))
    record.text.append(static_cast<std::size_t>(record.textStart) - record.text.size(), ' ');
  record.text.append(line.text);
  record.formFeeds.assign(line.formFeeds.begin(), line.formFeeds.end());
}

void PdfPageWriter::endLines() {}

void PdfPageWriter::startJapanese(JapaneseFont font) { state_->currentJapanese = font; }

void PdfPageWriter::ruledLines(std::span<const RuledSegment> segments) {
  State& s = *state_;
  for (RuledSegment segment : segments) {
    segment.column += s.style.lineNumberWidth;
    s.rules.push_back(segment);
  }
}

void PdfPageWriter::japaneseRuns(std::span<const JapaneseRun> runs) {
  State& s = *state_;
  for (const JapaneseRun& run : runs) {
    if (s.runs.size() == s.runCountOnPage) s.runs.emplace_back();
    RunRecord& record = s.runs[s.runCountOnPage++];
    record.font = s.currentJapanese;
    record.column = s.style.lineNumberWidth + run.column;
    record.row = run.row;
    record.bytes.assign(run.bytes, run.bytes + std::max(run.length, 0));
  }
}

void PdfPageWriter::endJapanese() {}

void PdfPageWriter::endPage(bool endsSheet) {
  State& s = *state_;
  s.drawPage();
  s.canvas.restore();
  if (endsSheet) s.endSheet();
}

void PdfPageWriter::endSheet() { state_->endSheet(); }

void PdfPageWriter::endDocument(SheetArrangement, int) {
  if (!state_->finished && state_->documentBegun) state_->writeEnd();
  if (result_ != nullptr) {
    result_->ended = true;
    result_->sheets = sheets();
    if (!finish(result_->error) && result_->error.empty()) result_->error = "cannot write the PDF";
  }
}

bool PdfPageWriter::finish(std::string& error) {
  State& s = *state_;
  if (!s.finished && s.documentBegun) s.writeEnd();
  if (!s.error.empty()) {
    error = s.error;
    return false;
  }
  if (!s.documentBegun || s.kids.empty()) {
    error = "no PDF written: no file was formatted";
    return false;
  }
  if (s.writer.error() != 0) {
    error = std::string("cannot write the PDF: ") + std::strerror(s.writer.error());
    return false;
  }
  return true;
}

int PdfPageWriter::sheets() const { return static_cast<int>(state_->kids.size()); }

}  // namespace tavox::pdf
