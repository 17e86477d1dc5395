// The pages as the formatter describes them: the calls a page writer gets
// for a table of inputs, with their values, and the numbers and labels the
// description derives.
#include "pages/page_writer.h"
#include "pages/plain_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formatter/formatter.h"
#include "support/test_support.h"

namespace tavox {
namespace {

using test::kPinnedTime;

// Runs the formatter with a page writer that turns each call into a line of text, and compares
// those lines with expected ones. record installs the writer through the host's factory, fixes the
// clock, calls formatterMain and returns the calls along with whatever reached the document.
// RecordingWriter declines the plain lines it is offered, while TakingWriter passes them to
// describePlainLines, which calls back into the same writer; one test demands equal results from
// both. The last two tests check labels and page numbers directly, without running the formatter.
std::string hexOf(const std::uint8_t* bytes, int length) {
  std::string hex;
  // Room for two hex digits and the terminator that snprintf writes.
  char pair[3];
  for (int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    hex += pair;
  }
  return hex;
}

const char* fontName(JapaneseFont font) {
  switch (font) {
    case JapaneseFont::TwoByte: return "TwoByte";
    case JapaneseFont::HalfWidth: return "HalfWidth";
    case JapaneseFont::Ucs2: return "Ucs2";
  }
  // Reached for a value that is none of the enumerators. Having no default in the switch lets the
  // compiler warn when a font is added and not named here.
  return "?";
}

// Keeps every call as a line of text: its name and its values. It takes no
// plain lines, so every display line comes as a TextLine; the batches it
// is offered are kept too.
class RecordingWriter : public PageWriter {
 public:
  // Keeps a reference, so the vector must outlive the writer.
  explicit RecordingWriter(std::vector<std::string>& calls) : calls_(calls) {}

  // Optional parts are written when they are set and left out otherwise, so an expected line names
  // just what is switched on. The logo is a pointer that may be null and is tested before its size
  // is read.
  void startSource(const SourceStart& s) override {
    const PageStyle& style = s.style;
    add("source lines=" + std::to_string(s.lineCount) + " date=" + std::string(s.date) + " name=" +
        std::string(s.fileName) + (s.contents ? " contents" : "") + " format=" +
        std::to_string(static_cast<int>(style.format)) + " numbers=" + std::to_string(style.lineNumberWidth) +
        (style.header ? " header" : "") + (style.pageNumbers ? " pageNumbers" : "") +
        (style.ruleAdjustment != 0 ? " rules=" + std::to_string(style.ruleAdjustment) : "") +
        (style.logo != nullptr ? " logo=" + std::to_string(style.logo->width) + "x" +
                                     std::to_string(style.logo->height)
                               : ""));
  }
  void startPage(const PageStart& p) override {
    // The position is printed as before+pageIndex. The contents page after a one-page file shows
    // 1+0: its own index starts again at 0 while the sheet number goes on to 2.
    add("page " + std::to_string(p.position.before) + "+" + std::to_string(p.position.pageIndex) +
        " header=" + std::to_string(p.numbers.header) + " sheet=" + std::to_string(p.numbers.sheet) +
        (p.sheet ? " begins" : "") + " printed=" + std::to_string(p.printedNumber));
  }
  void line(const TextLine& line) override {
    TextLine::LabelRoom room;
    std::string text = "line " + std::to_string(line.row) + " [" + std::string(line.labelText(room)) + "] " +
                       std::string(line.text);
    // A shift of 0 is left out, so expected lines mention it just for numbers too wide for the
    // label.
    if (line.shift() != 0) text += " shift=" + std::to_string(line.shift());
    if (line.hasEscapes) text += " escapes";
    // A form feed prints as ff@ and its column, with + when text follows it on the line. For
    // "ab\fcd" the text is "ab cd" and the mark is ff@2+.
    for (const FormFeedMark& mark : line.formFeeds)
      text += " ff@" + std::to_string(mark.column) + (mark.textFollows ? "+" : "");
    add(text);
  }
  PlainLines plainLines(const PlainLineBatch& batch) override {
    add("offer " + std::to_string(batch.row) + " first=" +
        (batch.numbered ? std::to_string(batch.firstNumber) : std::string("-")) +
        " max=" + std::to_string(batch.maxDisplayLines));
    // The empty result takes none of the batch, so the formatter describes the next line itself
    // and then offers again.
    return {};
  }
  void endLines() override { add("endLines"); }
  void startJapanese(JapaneseFont font) override { add(std::string("japanese ") + fontName(font)); }
  // All segments of one call go on one line, so the expected text also fixes how segments are
  // grouped into calls. Runs get a line each, so their grouping does not show.
  void ruledLines(std::span<const RuledSegment> segments) override {
    std::string text = "rules";
    for (const RuledSegment& s : segments)
      text += " " + std::to_string(s.column) + "," + std::to_string(s.row) + "x" + std::to_string(s.length) +
              (s.thick ? " thick" : " thin");
    add(text);
  }
  void japaneseRuns(std::span<const JapaneseRun> runs) override {
    for (const JapaneseRun& r : runs)
      add("run " + std::to_string(r.column) + "," + std::to_string(r.row) + " " + hexOf(r.bytes, r.length));
  }
  void endJapanese() override { add("endJapanese"); }
  void endPage(bool endsSheet) override { add(endsSheet ? "endPage sheet" : "endPage"); }
  void endSheet() override { add("endSheet"); }
  // The count differs from the number of startPage calls. Two-up pages on one sheet count once, so
  // 270 lines in portrait two-up give two pages and "end 1 1", while left and right halves count
  // singly, as in "end 4 3". The contents page is not counted.
  void endDocument(SheetArrangement lastArrangement, int pages) override {
    add("end " + std::to_string(static_cast<int>(lastArrangement)) + " " + std::to_string(pages));
  }

 private:
  void add(std::string call) { calls_.push_back(std::move(call)); }
  std::vector<std::string>& calls_;
};

// The same, taking the plain lines it is offered through describePlainLines.
class TakingWriter : public RecordingWriter {
 public:
  using RecordingWriter::RecordingWriter;
  PlainLines plainLines(const PlainLineBatch& batch) override {
    // Called for its record of the offer; its empty answer is dropped. describePlainLines then
    // calls line on this writer, so taken lines are recorded in the same form as the formatter's
    // own.
    RecordingWriter::plainLines(batch);
    return describePlainLines(batch, *this);
  }
};

// The calls for a run of the formatter over `args`, with the documents'
// bytes all going through the recording writer: none reach the document.
struct Recorded {
  std::vector<std::string> calls;
  // Stays empty as long as nothing but the page writer could have written to the document, since
  // the recording writers ignore the sink.
  std::string document;
};
template <typename Writer = RecordingWriter>
Recorded record(const std::vector<std::string>& args) {
  Recorded recorded;
  test::StringDocument document;
  test::StringMessages messages;
  FormatterHost host{document, messages, -1, [] { return kPinnedTime; }};
  // The factory ignores the sink it is given and captures recorded by reference, which is why
  // recorded is declared before the host.
  host.pageWriter = [&](DocumentSink&) { return std::make_unique<Writer>(recorded.calls); };
  std::vector<const char*> argv;
  // The pointers borrow from the strings in args, which must stay unchanged until formatterMain
  // returns.
  for (const auto& a : args) argv.push_back(a.c_str());
  formatterMain(static_cast<int>(argv.size()), argv.data(), host);
  recorded.document = document.text;
  return recorded;
}

// Only the calls whose names are among `kinds` (all when empty).
std::vector<std::string> only(const std::vector<std::string>& calls, const std::vector<std::string>& kinds) {
  if (kinds.empty()) return calls;
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    // The name ends at the first blank, or at the end of the call when there is none. So "endPage"
    // also keeps "endPage sheet", while "end" keeps neither of them and "line" does not keep
    // "endLines".
    const std::string name = call.substr(0, call.find(' '));
    // A kind listed twice would keep its calls twice.
    for (const std::string& kind : kinds)
      if (name == kind) kept.push_back(call);
  }
  return kept;
}

// A 10 x 2 logo.
const std::string kLogo =
    "#define logo_width 10\n#define logo_height 2\nstatic char logo_bits[] = {\n"
    "0x01, 0x02, 0x80, 0x00};\n";

// The numbers start at 1 and each line ends in a newline, so with short lines the count alone
// decides where pages break.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

struct DescriptionCase {
  const char* name;
  // The entry "-b@" is a placeholder: the test replaces it with -b and the path of the logo it has
  // just written.
  std::vector<std::string> options;
  std::string input;                // the file a.txt
  std::vector<std::string> kinds;   // the calls compared (all when empty)
  // Japanese leaves blanks in a line's text and follows after endLines, grouped by font. In the
  // Japanese case three two-byte characters fill columns 2 to 7, so c stands at 8; the half-width
  // pair is at 10 and 11, and the Ucs2 character at 13 and 14, in front of the ! at 15.
  std::vector<std::string> calls;
};

TEST(PageDescription, TheCallsAndTheirValues) {
  // In the first case row and max add up to 69 in each offer (1 + 68, 3 + 66, 4 + 65), so max is
  // the room left on the page. The 85 w's wrap after 80, which moves the row on by two but the
  // line number by one: row 3 carries number 3.
  const std::vector<DescriptionCase> cases = {
      {"ASCII: escapes, a tab, a line the width wraps", {"-c80", "-t4"},
       "a(b)\\c\td\n" + std::string(85, 'w') + "\n\nend\n", {}, {
        "source lines=77 date=Sun Jun 10 09:30:00 2001 name=a.txt format=0 numbers=5 header",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "line 0 [   1 ] a(b)\\c  d escapes",
        "offer 1 first=2 max=68",
        "line 1 [   2 ] wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
        "line 2 [     ] wwwww",
        "offer 3 first=3 max=66",
        "line 3 [   3 ] ",
        "offer 4 first=4 max=65",
        "line 4 [   4 ] end",
        "endLines",
        "endPage sheet",
        "end 0 1",
       }},
      {"Japanese: two-byte, half-width and beyond JIS X 0208", {"-c80"},
       "ab\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" "c \xEF\xBD\xB6\xEF\xBE\x85 \xE2\x91\xA0!\n", {}, {
        "source lines=77 date=Sun Jun 10 09:30:00 2001 name=a.txt format=0 numbers=5 header",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "line 0 [   1 ] ab      c      !",
        "endLines",
        "japanese TwoByte",
        "run 2,0 467c4b5c386c",
        "endJapanese",
        "japanese HalfWidth",
        "run 10,0 b6c5",
        "endJapanese",
        "japanese Ucs2",
        "run 13,0 2460",
        "endJapanese",
        "endPage sheet",
        "end 0 1",
       }},
      {"ruled lines joined, thin and thick", {"-c80", "-nl", "-k2"},
       "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90\n"
       "\xE2\x94\x97\xE2\x94\x81\xE2\x94\x81\xE2\x94\x9B\n", {}, {
        "source lines=77 date=Sun Jun 10 09:30:00 2001 name=a.txt format=0 numbers=0 header rules=2",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "line 0 [] ",
        "line 1 [] ",
        "endLines",
        "japanese TwoByte",
        "rules 0,0x3 thin",
        "rules 0,1x3 thick",
        "run 0,0 2823212121212824",
        "run 0,1 2831212121212830",
        "endJapanese",
        "endPage sheet",
        "end 0 1",
       }},
      {"form feeds as separators", {"-c80"}, "ab\fcd\n\f\nx\f\n", {"line"}, {
        "line 0 [   1 ] ab cd ff@2+",
        "line 1 [   2 ]  ff@0",
        "line 2 [   3 ] x ff@1",
       }},
      {"form feeds ending pages", {"-c80", "-l"}, "ab\fcd\nx\f\ny\n", {"page", "line", "endPage"}, {
        "page 0+0 header=1 sheet=1 begins printed=1",
        "line 0 [   1 ] ab^cd",
        "line 1 [   2 ] x",
        "endPage sheet",
        "page 0+1 header=2 sheet=2 begins printed=2",
        "line 0 [   3 ] y",
        "endPage sheet",
       }},
      {"logo and page numbers", {"-b@", "-page3", "-c100"}, "x\n", {"source", "page"}, {
        "source lines=99 date=Sun Jun 10 09:30:00 2001 name=a.txt format=1 numbers=5 header pageNumbers logo=10x2",
        "page 0+0 header=1 sheet=1 begins printed=3",
       }},
      {"portrait two-up", {"-c2"}, numberedLines(270), {"source", "page", "endPage", "endSheet", "end"}, {
        "source lines=140 date=Sun Jun 10 09:30:00 2001 name=a.txt format=3 numbers=5 header",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "endPage",
        "page 0+1 header=0 sheet=0 printed=0",
        "endPage sheet",
        "end 1 1",
       }},
      {"landscape two-up", {"-y"}, numberedLines(150), {"source", "page", "endPage", "endSheet", "end"}, {
        "source lines=77 date=Sun Jun 10 09:30:00 2001 name=a.txt format=4 numbers=5 header",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "endPage",
        "page 0+1 header=0 sheet=0 printed=0",
        "endPage sheet",
        "page 0+2 header=2 sheet=2 begins printed=2",
        "endPage sheet",
        "end 2 2",
       }},
      {"landscape wide", {"-y1", "-nh"}, numberedLines(80), {"source", "page", "endPage", "end"}, {
        "source lines=77 date=Sun Jun 10 09:30:00 2001 name=a.txt format=5 numbers=5",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "endPage sheet",
        "page 0+1 header=2 sheet=2 begins printed=2",
        "endPage sheet",
        "end 3 2",
       }},
      {"left and right halves", {"-y2"}, numberedLines(150), {"source", "page", "endPage", "endSheet", "end"}, {
        "source lines=77 date=Sun Jun 10 09:30:00 2001 name=a.txt format=6 numbers=5 header",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "endPage",
        "page 0+1 header=2 sheet=2 printed=2",
        "endPage sheet",
        "page 0+2 header=3 sheet=3 begins printed=3",
        "endPage",
        "endSheet",
        "end 4 3",
       }},
      {"table of contents", {"-m", "-c120"}, "x\n", {"source", "page", "line", "endPage", "end"}, {
        "source lines=110 date=Sun Jun 10 09:30:00 2001 name=a.txt format=2 numbers=5 header pageNumbers",
        "page 0+0 header=1 sheet=1 begins printed=1",
        "line 0 [   1 ] x",
        "endPage sheet",
        "source lines=77 date=Sun Jun 10 09:30:00 2001 name= contents format=0 numbers=0",
        "page 1+0 header=1 sheet=2 begins printed=2",
        "line 0 [] ",
        "line 1 [] ",
        "line 2 [] ",
        "line 3 [] ",
        "line 4 [] ",
        "line 5 [] a.txt.................................................................   1",
        "endPage sheet",
        "end 0 1",
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // The same pinned time goes to the files and to the host's clock, which keeps the date in the
    // expected source lines constant.
    const std::string file = dir.write("a.txt", c.input, kPinnedTime);
    const std::string logo = dir.write("logo.xbm", kLogo, kPinnedTime);
    std::vector<std::string> args{"tavox"};
    // The logo's path is known just at run time, because each case has its own temporary
    // directory.
    for (const std::string& option : c.options) args.push_back(option == "-b@" ? "-b" + logo : option);
    args.push_back(file);
    const Recorded recorded = record(args);
    EXPECT_EQ(only(recorded.calls, c.kinds), c.calls);
    EXPECT_EQ(recorded.document, "");
  }
}

// Source-like text: tabs, escapes, CR LF, blank lines, lines at and past
// the width, Japanese, a form feed, control bytes, trailing blanks.
std::string mixedText(int rounds) {
  // The lengths 79, 80 and 81 lie on both sides of the 80-column limit. The 72 letters with a tab
  // behind them bring a tab stop close to that limit.
  const std::vector<std::string> lines = {
      "int main(int argc, char** argv) {", "\tprintf(\"%d\\n\", argc);", "\t\tif (x) { y(); }   ", "",
      "\t", std::string(79, 'w'), std::string(80, 'v'), std::string(81, 'u'), std::string(72, 'a') + "\tafter",
      "carriage\r", "lone\rcarriage", "form\ffeed", "bell\x07", "\xe6\x97\xa5\xe6\x9c\xac and ASCII", "}",
  };
  std::string text;
  // Steps through the 15 lines by 7. As 7 and 15 share no factor, each round uses each line once,
  // and successive rounds start one entry later. A list whose size is a multiple of 7 would leave
  // lines out.
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[(i * 7 + round) % lines.size()] + "\n";
  return text;
}

// A writer that takes its plain lines through describePlainLines gets the
// lines the formatter would have described itself, call for call.
TEST(PageDescription, PlainLinesTakenAreDescribedAsTheFormatterDescribesThem) {
  // The sets vary width, tab stops, numbering, form feed handling and arrangement, since each of
  // them can change how a plain line is cut, labelled or placed.
  const std::vector<std::vector<std::string>> optionSets = {
      {"-c80"}, {"-c80", "-t3", "-nl"}, {"-y2"}, {"-c2", "-l"}, {"-y1", "-t1", "-space"},
  };
  test::TempDir dir;
  const std::string mixed = dir.write("mixed.txt", mixedText(40), kPinnedTime);
  // Going past 9999 makes the labels outgrow their four digits, so the shifted lines are compared
  // too.
  const std::string numbered = dir.write("numbered.txt", numberedLines(10050), kPinnedTime);
  for (const auto& options : optionSets) {
    for (const std::string& file : {mixed, numbered}) {
      SCOPED_TRACE(options[0] + " " + file);
      std::vector<std::string> args{"tavox"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(file);
      // Offers are left out because they are bound to differ: a writer that declines is offered
      // the remaining lines again and again.
      const std::vector<std::string> kinds = {"source", "page", "line", "endPage", "endSheet", "end"};
      const Recorded declined = record(args);
      const Recorded taken = record<TakingWriter>(args);
      EXPECT_EQ(only(taken.calls, kinds), only(declined.calls, kinds));
      // The batches were offered, and taken: the offers come fewer.
      EXPECT_LT(only(taken.calls, {"offer"}).size(), only(declined.calls, {"offer"}).size());
    }
  }
}

// A number is set right-aligned in four places with a blank behind it, five columns in all. Each
// digit beyond four adds one to the shift: 10000 has five digits and gives 1, and twelve digits
// give 8.
TEST(PageDescription, LabelsAsThePageShowsThem) {
  struct Case {
    LineLabel label;
    // Needs more than 32 bits for the twelve-digit case.
    long long number;
    // A continuation has five blanks, as wide as a numbered label, so wrapped text lines up under
    // its first row; without a label the text is empty.
    std::string text;
    int shift;
  };
  const Case cases[] = {
      {LineLabel::Number, 1, "   1 ", 0},          {LineLabel::Number, 9999, "9999 ", 0},
      {LineLabel::Number, 10000, "10000 ", 1},     {LineLabel::Number, 123456, "123456 ", 2},
      {LineLabel::Continuation, 0, "     ", 0},    {LineLabel::None, 0, "", 0},
      {LineLabel::Number, 999999999999LL, "999999999999 ", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    TextLine line;
    line.label = c.label;
    line.number = c.number;
    TextLine::LabelRoom room;
    EXPECT_EQ(line.labelText(room), c.text);
    EXPECT_EQ(line.shift(), c.shift);
  }
}

TEST(PageDescription, NumbersAndSheetsOfEachArrangement) {
  struct Case {
    SheetArrangement arrangement;
    SheetPosition position;
    // A value of 0, here and in sheet, means the page has no number of its own, as on the second
    // page of a two-up sheet.
    int header;
    int sheet;
    bool begins;
  };
  // Positions are {before, pageIndex}. Portrait {3, 1} is the file's second page and sheet 3 + 1 +
  // 1 = 5. Two-up halves the index: {2, 2} gives header 2 / 2 + 1 = 2 and sheet 2 + 1 + 1 = 4. For
  // left and right halves the sum decides the side: 1 + 0 is odd and falls on a right half, 1 + 1
  // is even and begins a sheet.
  const Case cases[] = {
      {SheetArrangement::Portrait, {3, 1}, 2, 5, true},
      {SheetArrangement::Wide, {0, 4}, 5, 5, true},
      {SheetArrangement::PortraitTwoUp, {2, 2}, 2, 4, true},
      {SheetArrangement::PortraitTwoUp, {2, 3}, 0, 0, false},
      {SheetArrangement::LandscapeTwoUp, {0, 1}, 0, 0, false},
      // Left/right halves run on across files: a file may begin on a right half.
      {SheetArrangement::LeftRight, {1, 0}, 1, 2, false},
      {SheetArrangement::LeftRight, {1, 1}, 2, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.arrangement));
    const PageNumbers numbers = pageNumbersOf(c.arrangement, c.position);
    EXPECT_EQ(numbers.header, c.header);
    EXPECT_EQ(numbers.sheet, c.sheet);
    // Asked separately from the numbers, because a right half has numbers but begins no sheet, so
    // a nonzero sheet number does not tell.
    EXPECT_EQ(beginsSheet(c.arrangement, c.position), c.begins);
  }
}

}  // namespace
}  // namespace tavox
