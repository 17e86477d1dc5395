// Option parsing: each option's effect on the settings, and the forms that
// end the run with the usage banner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formatter/formatter.h"
#include "formatter/options.h"
#include "support/test_support.h"

namespace tavox {
namespace {

struct OptionCase {
  std::vector<std::string> options;
  bool valid;
  std::function<void(const FormatterSettings&)> check;
  std::string warning = "";
};

ParsedArguments parse(test::TestRun& t, const std::vector<std::string>& options) {
  std::vector<const char*> vector{"tavox"};
  for (const auto& o : options) vector.push_back(o.c_str());
  return parseOptions(t.run, static_cast<int>(vector.size()), vector.data());
}

TEST(Options, EffectsAndUsageForms) {
  const std::vector<OptionCase> cases = {
      {{"-c80"}, true, [](auto& s) { EXPECT_EQ(s.layout, 0); EXPECT_EQ(s.scaleDivisor, 4); }},
      {{"-C80"}, true, [](auto& s) { EXPECT_EQ(s.layout, 0); }},
      {{"-c100"}, true, [](auto& s) { EXPECT_EQ(s.layout, 1); EXPECT_EQ(s.scaleDivisor, 5); }},
      {{"-c120"}, true, [](auto& s) { EXPECT_EQ(s.layout, 2); EXPECT_EQ(s.scaleDivisor, 6); }},
      {{"-c80x2"}, true, [](auto& s) { EXPECT_EQ(s.layout, 3); EXPECT_EQ(s.scaleDivisor, 8); }},
      {{"-c2"}, true, [](auto& s) { EXPECT_EQ(s.layout, 3); EXPECT_EQ(s.scaleDivisor, 8); }},
      {{"-c81"}, false, nullptr},
      {{"-c"}, false, nullptr},
      {{"-C80X2"}, false, nullptr},
      {{"-y"}, true, [](auto& s) { EXPECT_EQ(s.landscape, 1); EXPECT_EQ(s.layout, 0); EXPECT_EQ(s.landscapeMode, 0); }},
      {{"-y1"}, true, [](auto& s) { EXPECT_EQ(s.layout, 4); EXPECT_EQ(s.landscapeMode, 1); EXPECT_EQ(s.scaleDivisor, 6); }},
      {{"-y2"}, true, [](auto& s) { EXPECT_EQ(s.layout, 0); EXPECT_EQ(s.landscapeMode, 2); }},
      {{"-y9"}, true, [](auto& s) { EXPECT_EQ(s.landscapeMode, 0); EXPECT_EQ(s.layout, 0); }},
      {{"-y", "-c100"}, true, [](auto& s) { EXPECT_EQ(s.landscape, 0); EXPECT_EQ(s.layout, 1); EXPECT_EQ(s.scaleDivisor, 5); }},
      {{"-euc"}, true, [](auto& s) { EXPECT_EQ(s.sjisInput, 0); }},
      {{"-EUC"}, true, [](auto& s) { EXPECT_EQ(s.sjisInput, 0); }},
      {{"-Euc"}, true, [](auto& s) { EXPECT_EQ(s.sjisInput, 1); }},
      {{"-utf8"}, true, [](auto& s) { EXPECT_EQ(s.utf8Input, 1); EXPECT_EQ(s.sjisInput, 1); }},
      {{"-UTF8"}, true, [](auto& s) { EXPECT_EQ(s.utf8Input, 1); }},
      {{"-Utf8"}, false, nullptr},
      {{"-u"}, false, nullptr},
      {{"-U"}, false, nullptr},
      {{"-utf"}, false, nullptr},
      {{"-utf-8"}, false, nullptr},
      {{"-utf8x"}, false, nullptr},
      {{"-uTF8"}, false, nullptr},
      {{"-utf8", "-euc"}, true, [](auto& s) { EXPECT_EQ(s.utf8Input, 0); EXPECT_EQ(s.sjisInput, 0); }},
      {{"-euc", "-utf8"}, true, [](auto& s) { EXPECT_EQ(s.utf8Input, 1); }},
      {{"-utf8", "-Euc"}, true, [](auto& s) { EXPECT_EQ(s.utf8Input, 1); }},
      {{"-c80"}, true, [](auto& s) { EXPECT_EQ(s.utf8Input, 0); EXPECT_FALSE(s.inputCodeGiven); }},
      {{"-sjis"}, true, [](auto& s) { EXPECT_EQ(s.sjisInput, 1); EXPECT_TRUE(s.inputCodeGiven); }},
      {{"-SJIS"}, true, [](auto& s) { EXPECT_EQ(s.sjisInput, 1); EXPECT_TRUE(s.inputCodeGiven); }},
      {{"-utf8", "-sjis"}, true, [](auto& s) { EXPECT_EQ(s.utf8Input, 0); EXPECT_EQ(s.sjisInput, 1); }},
      {{"-euc", "-sjis"}, true, [](auto& s) { EXPECT_EQ(s.sjisInput, 1); }},
      {{"-sjis", "-euc"}, true, [](auto& s) { EXPECT_EQ(s.sjisInput, 0); }},
      {{"-euc"}, true, [](auto& s) { EXPECT_TRUE(s.inputCodeGiven); }},
      {{"-utf8"}, true, [](auto& s) { EXPECT_TRUE(s.inputCodeGiven); }},
      {{"-sjisx"}, false, nullptr},
      {{"-Sjis"}, false, nullptr},
      {{"-d9"}, true, [](auto& s) { EXPECT_EQ(s.dashWidth, 9); }},
      {{"-d0"}, false, nullptr},
      {{"-d10"}, false, nullptr},
      {{"-f3"}, true, [](auto& s) { EXPECT_EQ(s.bodyFont, 3); }},
      {{"-f4"}, false, nullptr},
      {{"-k"}, true, [](auto& s) { EXPECT_EQ(s.connectKeisen, 1); EXPECT_EQ(s.keisenAdjust, 0); }},
      {{"-k12"}, true, [](auto& s) { EXPECT_EQ(s.keisenAdjust, 12); }},
      {{"-k-3"}, true, [](auto& s) { EXPECT_EQ(s.keisenAdjust, -3); }},
      {{"-k-9"}, true, [](auto& s) { EXPECT_EQ(s.keisenAdjust, -4); }},
      {{"-k99999999999999"}, true, [](auto& s) { EXPECT_EQ(s.keisenAdjust, 2147483647); }},
      {{"-lxyz"}, true, [](auto& s) { EXPECT_EQ(s.useFormFeed, 1); }},
      {{"-m"}, true, [](auto& s) { EXPECT_EQ(s.makeContents, 1); EXPECT_EQ(s.pageNumbering, 1); EXPECT_EQ(s.contentsFont, 2); }},
      {{"-m0"}, true, [](auto& s) { EXPECT_EQ(s.contentsFont, 0); }},
      {{"-M3"}, true, [](auto& s) { EXPECT_EQ(s.contentsFont, 3); }},
      {{"-m4"}, false, nullptr},
      {{"-nh"}, true, [](auto& s) { EXPECT_EQ(s.noHeader, 1); }},
      {{"-NL"}, true, [](auto& s) { EXPECT_EQ(s.noLineNumbers, 1); EXPECT_EQ(s.lineNumberWidth, 0); }},
      {{"-ntray"}, true, [](auto& s) { EXPECT_EQ(s.a4Tray, 0); }},
      {{"-n"}, false, nullptr},
      {{"-nx"}, false, nullptr},
      {{"-ps"}, true, [](auto& s) { EXPECT_EQ(s.psFlag, 1); }},
      {{"-page1"}, true, [](auto& s) { EXPECT_EQ(s.pageNumbering, 1); EXPECT_EQ(s.firstPageOffset, 0); }},
      {{"-PAGE10"}, true, [](auto& s) { EXPECT_EQ(s.pageNumbering, 1); EXPECT_EQ(s.firstPageOffset, 9); }},
      {{"-pxyz7"}, true, [](auto& s) { EXPECT_EQ(s.pageNumbering, 0); EXPECT_EQ(s.firstPageOffset, 6); }},
      {{"-page"}, false, nullptr},
      {{"-page0"}, false, nullptr},
      {{"-space"}, true, [](auto& s) { EXPECT_EQ(s.extraLineSpace, 1); }},
      {{"-SPACE"}, true, [](auto& s) { EXPECT_EQ(s.extraLineSpace, 1); }},
      {{"-Space"}, false, nullptr},
      {{"-k", "-space"}, true, [](auto& s) { EXPECT_EQ(s.connectKeisen, 1); EXPECT_EQ(s.extraLineSpace, 1); },
       "Sorry, can't connect vertical keisen.\n"},
      {{"-space", "-k"}, true, [](auto&) {}},
      {{"-t20"}, true, [](auto& s) { EXPECT_EQ(s.tabWidth, 20); }},
      {{"-t4"}, true, [](auto& s) { EXPECT_EQ(s.tabWidth, 4); }},
      {{"-t0"}, true, [](auto& s) { EXPECT_EQ(s.tabWidth, 8); }},
      {{"-t21"}, true, [](auto& s) { EXPECT_EQ(s.tabWidth, 8); }},
      {{"-t"}, true, [](auto& s) { EXPECT_EQ(s.tabWidth, 8); }},
      {{"-b"}, false, nullptr},
      {{"-"}, false, nullptr},
      {{"-h"}, false, nullptr},
      {{"-c80", "-q", "-nh"}, false, [](auto& s) { EXPECT_EQ(s.noHeader, 0); }},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& o : c.options) label += o + " ";
    SCOPED_TRACE(label);
    test::TestRun t;
    ParsedArguments parsed = parse(t, c.options);
    EXPECT_EQ(parsed.valid, c.valid);
    if (c.check) c.check(t.run.settings);
    EXPECT_EQ(t.msg(), c.warning);
  }
}

TEST(Options, FileArgumentsAreNotedNotParsed) {
  test::TestRun t;
  EXPECT_TRUE(parse(t, {"-nh"}).valid);
  EXPECT_FALSE(parse(t, {"-nh"}).anyFileArgument);
  EXPECT_TRUE(parse(t, {"a.txt", "-nl"}).anyFileArgument);
  EXPECT_TRUE(parse(t, {""}).anyFileArgument);  // the empty name stands for standard input
}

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
  EXPECT_EQ(out.messages, banner);
}

// The banner reaches a log-style host one line per message.
TEST(Usage, OneMessagePerLine) {
  struct Lines : MessageDestination {
    std::vector<std::string> lines;
    void diagnostic(std::string_view text) override { lines.emplace_back(stripOneLineFeed(text)); }
  } lines;
  printUsage(lines);
  ASSERT_EQ(lines.lines.size(), 21u);
  EXPECT_EQ(lines.lines[4], "tavox [-option(s)] file");
  EXPECT_EQ(lines.lines[18], "\t-space\tadd space to line pitch.");
  EXPECT_EQ(lines.lines[19], "\t-sjis\tShift-JIS code.");
  EXPECT_EQ(lines.lines[20], "\t-utf8\tUTF-8 code.");
}

TEST(DisplayName, DropsDriveAndDirectory) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\docs\\a.txt", "a.txt"}, {"src/x.c", "x.c"}, {"b:notes", "notes"},
      {"plain", "plain"}, {"/abs/dir/", ""}, {"", ""}};
  for (const auto& [path, name] : cases) EXPECT_EQ(displayName(path), name) << path;
}

}  // namespace
}  // namespace tavox
