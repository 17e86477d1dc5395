// The PDF page writer on its own, fed the calls that describe one page of
// the golden Japanese document (text, Japanese runs of both widths, ruled
// lines, a form-feed separator): the PDF draws what the PostScript draws,
// its text reads as the lines do, readers take it whole, and a missing
// Japanese font is said as the renderer says it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "pdf/pdf.h"
#include "render/render.h"
#include "support/test_support.h"

namespace tavox {
namespace {

// The golden document's page (-k -d9 on its four lines of Shift-JIS).
void describeGoldenPage(PageWriter& w) {
  PageStyle style;
  style.format = PageFormat::Portrait120;
  style.dashWidth = 9;
  w.startSource({style, 110, "Sun Jun 10 09:30:00 2001", "jp.txt", false});
  PageStart page;
  page.numbers = {1, 1};
  page.printedNumber = 1;
  w.startPage(page);
  auto line = [&](int row, const char* text, std::vector<FormFeedMark> formFeeds = {}) {
    TextLine t;
    t.row = row;
    t.label = LineLabel::Number;
    t.number = row + 1;
    t.text = text;
    t.formFeeds = formFeeds;
    w.line(t);
  };
  line(0, "ab      c");
  line(1, "");
  line(2, "page break", {{4, true}});
  line(3, "");
  w.endLines();
  std::vector<std::uint8_t> nihongo = {0x46, 0x7c, 0x4b, 0x5c, 0x38, 0x6c};
  std::vector<std::uint8_t> boxTop = {0x28, 0x23, 0x21, 0x21, 0x21, 0x21, 0x28, 0x24};
  std::vector<std::uint8_t> boxBottom = {0x28, 0x26, 0x21, 0x21, 0x21, 0x21, 0x28, 0x25};
  std::vector<std::uint8_t> kana = {0xb6, 0xc5};
  auto run = [](int column, int row, std::vector<std::uint8_t>& bytes) {
    return JapaneseRun{column, row, bytes.data(), static_cast<int>(bytes.size())};
  };
  w.startJapanese(JapaneseFont::TwoByte);
  const RuledSegment top{0, 1, 3, false}, bottom{0, 3, 3, false};
  w.ruledLines({&top, 1});
  w.ruledLines({&bottom, 1});
  const JapaneseRun twoByte[] = {run(2, 0, nihongo), run(0, 1, boxTop), run(0, 3, boxBottom)};
  w.japaneseRuns(twoByte);
  w.endJapanese();
  w.startJapanese(JapaneseFont::HalfWidth);
  const JapaneseRun halfWidth[] = {run(10, 0, kana)};
  w.japaneseRuns(halfWidth);
  w.endJapanese();
  w.endPage(true);
  w.endDocument(SheetArrangement::Portrait, 1);
}

std::string writeGoldenPagePdf(const test::TempDir& dir) {
  StringDocumentDestination out;
  pdf::PdfPageWriter writer(out, {});
  describeGoldenPage(writer);
  std::string error;
  EXPECT_TRUE(writer.finish(error)) << error;
  EXPECT_EQ(writer.sheets(), 1);
  return dir.write("ours.pdf", out.text);
}

std::string pixelScript() { return std::string(TAVOX_SOURCE_DIR) + "/tests/pdf/pixels.py"; }

TEST(PdfWriter, DrawsWhatThePostScriptDraws) {
  test::TempDir dir;
  const std::string ours = writeGoldenPagePdf(dir);
  // Ghostscript's picture of the golden PostScript, by the renderer's route.
  const std::string theirs = dir.path() + "/theirs.pdf";
  RenderOutcome old = renderPdf(test::testDataPath("golden/formatter/japanese_sjis_k.ps"), theirs, {});
  ASSERT_TRUE(old.ok) << old.error;
  auto gsPicture = [&](const std::string& pdf, const std::string& pgm) {
    test::CommandResult r = test::runCommand(
        {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pgmraw", "-r150", "-o", pgm, pdf});
    ASSERT_EQ(r.status, 0) << r.err;
  };
  gsPicture(theirs, dir.path() + "/theirs.pgm");
  gsPicture(ours, dir.path() + "/ours-gs.pgm");
  test::CommandResult popplers =
      test::runCommand({"pdftoppm", "-r", "150", "-gray", "-singlefile", ours, dir.path() + "/ours"});
  ASSERT_EQ(popplers.status, 0) << popplers.err;
  // One rasterizer: the same pixels. Two: edges drawn a shade apart only.
  struct Case {
    const char* picture;
    const char* tolerance;
  };
  for (const Case& c : {Case{"/ours-gs.pgm", "0.001"}, Case{"/ours.pgm", "0.03"}}) {
    test::CommandResult r =
        test::runCommand({"python3", pixelScript(), dir.path() + c.picture, dir.path() + "/theirs.pgm", c.tolerance});
    EXPECT_EQ(r.status, 0) << c.picture << ": " << r.out << r.err;
  }
}

TEST(PdfWriter, EachDisplayLineReadsAsItsText) {
  test::TempDir dir;
  const std::string ours = writeGoldenPagePdf(dir);
  test::CommandResult text = test::runCommand({"pdftotext", ours, "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The Japanese between the Courier text without a blank, the half-width
  // katakana after one blank as the line has it.
  EXPECT_NE(text.out.find("1 ab日本語c ｶﾅ\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("3 page break\n"), std::string::npos) << text.out;
  test::CommandResult fonts = test::runCommand({"pdffonts", ours});
  ASSERT_EQ(fonts.status, 0) << fonts.err;
  // Every font a subset, embedded, with its Unicode map.
  int listed = 0;
  for (std::size_t at = fonts.out.find("+"); at != std::string::npos; at = fonts.out.find("+", at + 1)) {
    const std::size_t end = fonts.out.find('\n', at);
    EXPECT_NE(fonts.out.substr(at, end - at).find("yes yes yes"), std::string::npos) << fonts.out;
    ++listed;
  }
  EXPECT_EQ(listed, 3) << fonts.out;  // Courier, Times-Bold, Mincho
}

TEST(PdfWriter, ReadersTakeItWithoutComplaint) {
  test::TempDir dir;
  const std::string ours = writeGoldenPagePdf(dir);
  test::CommandResult check = test::runCommand({"qpdf", "--check", ours});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  test::CommandResult gs =
      test::runCommand({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dPDFSTOPONWARNING", "-sDEVICE=nullpage", ours});
  EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
  EXPECT_EQ(gs.out.find("rror"), std::string::npos) << gs.out;
  EXPECT_EQ(gs.out.find("arning"), std::string::npos) << gs.out;
  test::CommandResult info = test::runCommand({"pdfinfo", ours});
  EXPECT_TRUE(std::regex_search(info.out, std::regex("(^|\n)Title: +jp\\.txt\n"))) << info.out;
  EXPECT_TRUE(info.err.empty()) << info.err;
}

TEST(PdfWriter, SaysWhenNoJapaneseFontIsFound) {
  test::TempDir dir;
  // A font setup that knows no fonts at all.
  const std::string config =
      dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + dir.path() + "</cachedir></fontconfig>\n");
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
  StringDocumentDestination out;
  pdf::PdfPageWriter writer(out, {});
  describeGoldenPage(writer);
  std::string error;
  EXPECT_FALSE(writer.finish(error));
  EXPECT_EQ(error, "no Japanese font found: install fonts-ipafont-mincho");
  if (before != nullptr) ::setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else ::unsetenv("FONTCONFIG_FILE");
}

}  // namespace
}  // namespace tavox
