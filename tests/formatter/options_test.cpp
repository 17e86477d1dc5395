// Option parsing: each option's effect on the options, and the forms that
// end the run with the usage banner.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formatter/formatter.h"
#include "formatter/options.h"
#include "support/test_support.h"

namespace tavox {
namespace {

// One argument list and what parsing it must give. The check may be null, which suits refused
// forms where only the refusal matters; when present it runs for refused forms too. The warning is
// the exact message text expected, by default none.
struct OptionCase {
  std::vector<std::string> options;
  bool valid;
  std::function<void(const FormatterOptions&)> check;
  std::string warning = "";
};

// Parses `options` as elements 1.. of an argument vector.
struct Parse {
  // Declared before the sink, which is built from it and writes into it; members are initialised
  // in declaration order, so swapping the two would hand the sink an object not yet constructed.
  StringMessageDestination messages;
  MessageSink sink{messages};
  Bitmap logo;
  ParsedArguments parsed;
  explicit Parse(const std::vector<std::string>& options) {
    // The program name fills element 0, so the first option is element 1, the numbering that
    // namesFile uses in the tests below. The pointers added next borrow from the caller's strings,
    // which live until the constructor returns; they must not be kept beyond that, since callers
    // often pass a temporary list.
    std::vector<const char*> vector{"tavox"};
    for (const auto& o : options) vector.push_back(o.c_str());
    parsed = parseOptions(static_cast<int>(vector.size()), vector.data(), sink, logo);
  }
};

using F = PageFormat;

// Rows with several options show how they combine. A later format or input code replaces an
// earlier one, while "-Euc" is accepted without effect and so leaves an earlier "-utf8" in force.
// Order also matters for the keisen warning: "-k" before "-space" gives it, the reverse order does
// not, and both settings are on either way.
TEST(Options, EffectsAndUsageForms) {
  // Numbers out of range are handled differently by option. "-d10" and "-f4" are refused; "-t0"
  // and "-t21" are accepted but leave the tab width at 8; "-k-9" is raised to -4, and a "-k"
  // number too large for an int becomes 2147483647. A page number is stored as an offset from the
  // first page, so "-PAGE10" gives 9 and "-page1" gives 0, while "-page0" is refused. Accepting a
  // capital first letter does not make the rest case-blind: "-C80" works, "-C80X2" does not.
  const std::vector<OptionCase> cases = {
      {{}, true, [](auto& o) { EXPECT_EQ(o.format, F::Portrait120); EXPECT_EQ(o.inputCode, InputCode::ShiftJis); }},
      {{"-c80"}, true, [](auto& o) { EXPECT_EQ(o.format, F::Portrait80); }},
      {{"-C80"}, true, [](auto& o) { EXPECT_EQ(o.format, F::Portrait80); }},
      {{"-c100"}, true, [](auto& o) { EXPECT_EQ(o.format, F::Portrait100); }},
      {{"-c120"}, true, [](auto& o) { EXPECT_EQ(o.format, F::Portrait120); }},
      {{"-c80x2"}, true, [](auto& o) { EXPECT_EQ(o.format, F::PortraitTwoUp); }},
      {{"-c2"}, true, [](auto& o) { EXPECT_EQ(o.format, F::PortraitTwoUp); }},
      {{"-c81"}, false, nullptr},
      {{"-c"}, false, nullptr},
      {{"-C80X2"}, false, nullptr},
      {{"-y"}, true, [](auto& o) { EXPECT_EQ(o.format, F::LandscapeTwoUp); }},
      {{"-y1"}, true, [](auto& o) { EXPECT_EQ(o.format, F::Wide); }},
      {{"-y2"}, true, [](auto& o) { EXPECT_EQ(o.format, F::LeftRight); }},
      {{"-y9"}, true, [](auto& o) { EXPECT_EQ(o.format, F::LandscapeTwoUp); }},
      {{"-y", "-c100"}, true, [](auto& o) { EXPECT_EQ(o.format, F::Portrait100); }},
      {{"-y2", "-c2"}, true, [](auto& o) { EXPECT_EQ(o.format, F::PortraitTwoUp); }},
      {{"-c2", "-y1"}, true, [](auto& o) { EXPECT_EQ(o.format, F::Wide); }},
      {{"-euc"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Euc); }},
      {{"-EUC"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Euc); }},
      {{"-Euc"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::ShiftJis); }},
      {{"-utf8"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Utf8); }},
      {{"-UTF8"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Utf8); }},
      {{"-Utf8"}, false, nullptr},
      {{"-u"}, false, nullptr},
      {{"-U"}, false, nullptr},
      {{"-utf"}, false, nullptr},
      {{"-utf-8"}, false, nullptr},
      {{"-utf8x"}, false, nullptr},
      {{"-uTF8"}, false, nullptr},
      {{"-utf8", "-euc"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Euc); }},
      {{"-euc", "-utf8"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Utf8); }},
      {{"-utf8", "-Euc"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Utf8); }},
      {{"-c80"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::ShiftJis); EXPECT_FALSE(o.inputCodeGiven); }},
      {{"-sjis"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::ShiftJis); EXPECT_TRUE(o.inputCodeGiven); }},
      {{"-SJIS"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::ShiftJis); EXPECT_TRUE(o.inputCodeGiven); }},
      {{"-utf8", "-sjis"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::ShiftJis); }},
      {{"-euc", "-sjis"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::ShiftJis); }},
      {{"-sjis", "-euc"}, true, [](auto& o) { EXPECT_EQ(o.inputCode, InputCode::Euc); }},
      {{"-euc"}, true, [](auto& o) { EXPECT_TRUE(o.inputCodeGiven); }},
      {{"-utf8"}, true, [](auto& o) { EXPECT_TRUE(o.inputCodeGiven); }},
      {{"-sjisx"}, false, nullptr},
      {{"-Sjis"}, false, nullptr},
      {{"-d9"}, true, [](auto& o) { EXPECT_EQ(o.dashWidth, 9); }},
      {{"-d0"}, false, nullptr},
      {{"-d10"}, false, nullptr},
      {{"-f3"}, true, [](auto& o) { EXPECT_EQ(o.bodyFont, CourierFont::BoldOblique); }},
      {{"-f4"}, false, nullptr},
      {{"-k"}, true, [](auto& o) { EXPECT_TRUE(o.joinRuledLines); EXPECT_EQ(o.ruleAdjustment, 0); }},
      {{"-k12"}, true, [](auto& o) { EXPECT_EQ(o.ruleAdjustment, 12); }},
      {{"-k-3"}, true, [](auto& o) { EXPECT_EQ(o.ruleAdjustment, -3); }},
      {{"-k-9"}, true, [](auto& o) { EXPECT_EQ(o.ruleAdjustment, -4); }},
      {{"-k99999999999999"}, true, [](auto& o) { EXPECT_EQ(o.ruleAdjustment, 2147483647); }},
      {{"-lxyz"}, true, [](auto& o) { EXPECT_TRUE(o.formFeedEndsPage); }},
      {{"-m"}, true, [](auto& o) { EXPECT_TRUE(o.contents); EXPECT_TRUE(o.pageNumbers); EXPECT_EQ(o.pageNumberFont, TimesFont::Bold); }},
      {{"-m0"}, true, [](auto& o) { EXPECT_EQ(o.pageNumberFont, TimesFont::Roman); }},
      {{"-M3"}, true, [](auto& o) { EXPECT_EQ(o.pageNumberFont, TimesFont::BoldItalic); }},
      {{"-m4"}, false, nullptr},
      {{"-nh"}, true, [](auto& o) { EXPECT_FALSE(o.header); }},
      {{"-NL"}, true, [](auto& o) { EXPECT_FALSE(o.lineNumbers); EXPECT_EQ(o.lineNumberWidth(), 0); }},
      {{"-ntray"}, true, [](auto& o) { EXPECT_FALSE(o.a4Tray); }},
      {{"-n"}, false, nullptr},
      {{"-nx"}, false, nullptr},
      {{"-ps"}, true, [](auto& o) { EXPECT_TRUE(o.formatPostScript); }},
      {{"-page1"}, true, [](auto& o) { EXPECT_TRUE(o.pageNumbers); EXPECT_EQ(o.firstPageOffset, 0); }},
      {{"-PAGE10"}, true, [](auto& o) { EXPECT_TRUE(o.pageNumbers); EXPECT_EQ(o.firstPageOffset, 9); }},
      {{"-pxyz7"}, true, [](auto& o) { EXPECT_FALSE(o.pageNumbers); EXPECT_EQ(o.firstPageOffset, 6); }},
      {{"-page"}, false, nullptr},
      {{"-page0"}, false, nullptr},
      {{"-space"}, true, [](auto& o) { EXPECT_TRUE(o.extraLineSpace); }},
      {{"-SPACE"}, true, [](auto& o) { EXPECT_TRUE(o.extraLineSpace); }},
      {{"-Space"}, false, nullptr},
      {{"-k", "-space"}, true, [](auto& o) { EXPECT_TRUE(o.joinRuledLines); EXPECT_TRUE(o.extraLineSpace); },
       "Sorry, can't connect vertical keisen.\n"},
      {{"-space", "-k"}, true, [](auto& o) { EXPECT_TRUE(o.joinRuledLines); EXPECT_TRUE(o.extraLineSpace); }},
      {{"-t20"}, true, [](auto& o) { EXPECT_EQ(o.tabWidth, 20); }},
      {{"-t4"}, true, [](auto& o) { EXPECT_EQ(o.tabWidth, 4); }},
      {{"-t0"}, true, [](auto& o) { EXPECT_EQ(o.tabWidth, 8); }},
      {{"-t21"}, true, [](auto& o) { EXPECT_EQ(o.tabWidth, 8); }},
      {{"-t"}, true, [](auto& o) { EXPECT_EQ(o.tabWidth, 8); }},
      {{"-b"}, false, nullptr},
      {{"-"}, false, nullptr},
      {{"-h"}, false, nullptr},
      {{"-c80", "-q", "-nh"}, false, [](auto& o) { EXPECT_TRUE(o.header); }},
  };
  for (const auto& c : cases) {
    // The joined options label a failure, since the rows have no names; the default row has an
    // empty label.
    std::string label;
    for (const auto& o : c.options) label += o + " ";
    SCOPED_TRACE(label);
    Parse p(c.options);
    EXPECT_EQ(p.parsed.valid, c.valid);
    // Refused rows can be checked because the options parsed so far are still returned. In the
    // last row "-q" stops parsing, so the "-nh" after it has no effect and the header stays on.
    if (c.check) c.check(p.parsed.options);
    // This holds for refused forms as well: parsing reports the refusal through its result and
    // writes no banner itself.
    EXPECT_EQ(p.messages.text, c.warning);
  }
}

// The values each layer reads are derived from the options, not stored.
TEST(Options, DerivedValues) {
  // Fields are set directly instead of parsed, so a failure here points at the derivation and not
  // at the option syntax.
  FormatterOptions options;
  options.format = F::Portrait100;
  options.lineNumbers = false;
  options.joinRuledLines = true;
  options.ruleAdjustment = 3;
  const RunPlacement placement = runPlacement(options);
  // Turning line numbers off leaves no column width reserved for them, here and in the page style
  // below.
  EXPECT_EQ(placement.lineNumberWidth, 0);
  EXPECT_EQ(placement.scaleDivisor, 5);
  EXPECT_TRUE(placement.joinRuledLines);
  EXPECT_EQ(placement.ruleAdjustment, 3);
  // For the single-page portrait formats the divisor is a twentieth of the columns: 80 gives 4,
  // 100 gives 5, 120 gives 6. The portrait two-up format has 8, twice that of 80 columns.
  const struct {
    PageFormat format;
    int scaleDivisor;
  } scales[] = {{F::Portrait80, 4}, {F::Portrait100, 5}, {F::Portrait120, 6}, {F::PortraitTwoUp, 8},
                {F::LandscapeTwoUp, 6}, {F::Wide, 6}, {F::LeftRight, 6}};
  for (const auto& [format, scale] : scales) EXPECT_EQ(gridOf(format).scaleDivisor, scale);

  Bitmap logo;
  options.contents = true;
  PageStyle style = pageStyle(options, logo);
  // Only the contents option was set, yet page numbers come out on: the style derives them from
  // it, so code that fills in the options without the parser gets them too.
  EXPECT_TRUE(style.pageNumbers);
  EXPECT_EQ(style.lineNumberWidth, 0);
  // Passing a bitmap is not enough; without the logo option the style holds a null pointer.
  EXPECT_EQ(style.logo, nullptr);
  options.logo = true;
  // The address is compared because the style points at the caller's bitmap rather than a copy, so
  // the bitmap must outlive the style.
  EXPECT_EQ(pageStyle(options, logo).logo, &logo);
  EXPECT_EQ(decodingOptions(options).tabWidth, 8);
}

// The contents pass works on a copy: plain Shift-JIS pages on the run's kind of format.
TEST(Options, ContentsPassOptions) {
  // The 120-column and two-up portrait runs both fall back to 80 columns, the left-right format
  // becomes landscape two-up, and the landscape two-up and wide formats stay as they are.
  const struct {
    PageFormat run;
    PageFormat contents;
  } cases[] = {{F::Portrait80, F::Portrait80},  {F::Portrait120, F::Portrait80},
               {F::PortraitTwoUp, F::Portrait80}, {F::LandscapeTwoUp, F::LandscapeTwoUp},
               {F::Wide, F::Wide},              {F::LeftRight, F::LandscapeTwoUp}};
  for (const auto& c : cases) {
    FormatterOptions options;
    options.format = c.run;
    // These are switched on, and the header and line numbers left to their own line below, so that
    // the pass has something to change.
    options.contents = options.pageNumbers = options.logo = options.extraLineSpace = true;
    options.inputCode = InputCode::Utf8;
    options.header = options.lineNumbers = false;
    options.joinRuledLines = true;
    options.firstPageOffset = 4;
    const FormatterOptions contents = contentsPassOptions(options);
    EXPECT_EQ(contents.format, c.contents);
    EXPECT_FALSE(contents.contents || contents.pageNumbers || contents.logo || contents.extraLineSpace ||
                 contents.header || contents.lineNumbers || contents.formFeedEndsPage);
    // The run's own input code must not carry over: contents entries hold file names in Shift-JIS
    // even when the sources are UTF-8.
    EXPECT_EQ(contents.inputCode, InputCode::ShiftJis);
    // Ruled lines and the page offset are carried over unchanged, unlike the settings cleared
    // above.
    EXPECT_TRUE(contents.joinRuledLines);
    EXPECT_EQ(contents.firstPageOffset, 4);
    EXPECT_EQ(options.format, c.run) << "the run's own options stay as they are";
  }
}

// A file argument does not end the options: "-nl" after "a.txt" still turns line numbers off.
// Parsing only notes that a file was named, which is how a run with options alone can be told from
// one with files.
TEST(Options, FileArgumentsAreNotedNotParsed) {
  EXPECT_TRUE(Parse({"-nh"}).parsed.valid);
  EXPECT_FALSE(Parse({"-nh"}).parsed.anyFileArgument);
  EXPECT_TRUE(Parse({"a.txt", "-nl"}).parsed.anyFileArgument);
  EXPECT_FALSE(Parse({"a.txt", "-nl"}).parsed.options.lineNumbers);
  EXPECT_TRUE(Parse({""}).parsed.anyFileArgument);  // the empty name stands for standard input
}

// After "--" every element names a file, one that looks like an option too.
TEST(Options, DoubleDashEndsTheOptions) {
  // Both elements after the "--" would be refused as options, so a valid result shows they were
  // not parsed. With the program name as element 0, "-nl" is 1, "--" is 2, "-c81" is 3 and "-" is
  // 4.
  const Parse after({"-nl", "--", "-c81", "-"});
  EXPECT_TRUE(after.parsed.valid);
  EXPECT_FALSE(after.parsed.options.lineNumbers);
  EXPECT_EQ(after.parsed.options.format, F::Portrait120);
  EXPECT_TRUE(after.parsed.anyFileArgument);
  // Position decides as well as spelling: an element before the "--" that begins with a dash is an
  // option, and the "--" itself is no file.
  EXPECT_FALSE(after.parsed.namesFile(1, "-nl"));
  EXPECT_FALSE(after.parsed.namesFile(2, "--"));
  EXPECT_TRUE(after.parsed.namesFile(3, "-c81"));
  EXPECT_TRUE(after.parsed.namesFile(4, "-"));
  // Only the first "--" ends the options; a later one is a file's name.
  EXPECT_TRUE(Parse({"--", "--"}).parsed.namesFile(2, "--"));
  EXPECT_FALSE(Parse({"-nl", "--"}).parsed.anyFileArgument) << "nothing after it: standard input";
  // Ending the options takes nothing from a file named before the "--".
  EXPECT_TRUE(Parse({"a.txt", "--"}).parsed.namesFile(1, "a.txt"));
}

// What a front end asks before it starts a job: the first option the
// formatter would refuse, none for options it takes (a picture that does
// not load included: the run reports that itself).
TEST(Options, OptionNotUnderstoodIsNamedWithoutARun) {
  // The list holds options alone, without a program name in front, unlike the argument vector that
  // Parse builds.
  struct Case {
    std::vector<std::string> options;
    std::optional<std::string> refused;
  };
  // With two bad options only the first is named: "-zz", not "-q". A lone "-" is refused here just
  // as it is by the parser.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{"-c80", "-nl", "-k2", "-t4"}, std::nullopt},
      {{"-bmissing.xbm"}, std::nullopt},
      {{"-nl", "-zz", "-q"}, "-zz"},
      {{"-"}, "-"},
  };
  // A vector has no stream output of its own, so it is turned into text for the failure message.
  for (const Case& c : cases) EXPECT_EQ(optionNotUnderstood(c.options), c.refused) << testing::PrintToString(c.options);
}

// The file exists and could be printed, so the empty document comes from the refused option and
// not from a missing source.
TEST(Usage, BadOptionWritesBannerAndNoDocument) {
  test::TempDir dir;
  std::string file = dir.write("a.txt", "Hello\n");
  auto out = test::runFormatter({"tavox", "-c81", file});
  EXPECT_EQ(out.document, "");
  EXPECT_EQ(out.result, FormatterResult::usage);
  const std::string banner =
      "tavox for Windows95/NT Version 4.06, Jun-07-2001\n"
      "PostScript formatter for Ascii file with EUC|SJIS-kanji\n"
      "Copyright (C) 2001 the tavox developers\n"
      "----------------------------------------------\n"
      "tavox [-option(s)] file\n"
      "----------------------------------------------\n"
      "\t-bxxx\tprint bitmap (xxx=bitmap file)\n"
      "\t-dn\tctl-l dashed line width (0<n<10)\n"
      "\t-euc\tEUC code.\n"
      "\t-fn\tfont (n=0:Courier|1:Bold|2:Oblique|3:BO)\n"
      "\t-l\tuse ctl-l\n"
      "\t-mn\tmokuji (n=0:Times|1:Italic|2:Bold|3:BI)\n"
      "\t-nh\tdon't print header.\n"
      "\t-nl\tdon't print line no.\n"
      "\t-nt\tdon't print a4tray.\n"
      "\t-pagenn\toutput page (nn>0)\n"
      "\t-tnn\ttab (0<nn<21)\n"
      "\t-k\tconnect keisen\n"
      "\t-space\tadd space to line pitch.\n"
      "\t-sjis\tShift-JIS code.\n"
      "\t-utf8\tUTF-8 code.\n";
  // Whole equality also shows that the banner is the only output: no extra line names the refused
  // option.
  EXPECT_EQ(out.messages, banner);
}

// The banner reaches a log-style host one line per message.
TEST(Usage, OneMessagePerLine) {
  // Keeps each call as one element, so a banner sent as a single block would show up as one line.
  // The text arrives as a view and is copied into a string, because the lines are read only after
  // printUsage has returned.
  struct Lines : MessageDestination {
    std::vector<std::string> lines;
    void diagnostic(std::string_view text) override { lines.emplace_back(stripOneLineFeed(text)); }
  } lines;
  printUsage(lines);
  // An assertion that stops the test, since the indexing below would run past the end of a shorter
  // list. The 21 are six heading lines and fifteen options, so a new option changes this number
  // and possibly the indices below.
  ASSERT_EQ(lines.lines.size(), 21u);
  EXPECT_EQ(lines.lines[4], "tavox [-option(s)] file");
  EXPECT_EQ(lines.lines[18], "\t-space\tadd space to line pitch.");
  EXPECT_EQ(lines.lines[19], "\t-sjis\tShift-JIS code.");
  EXPECT_EQ(lines.lines[20], "\t-utf8\tUTF-8 code.");
}

}  // namespace
}  // namespace tavox
