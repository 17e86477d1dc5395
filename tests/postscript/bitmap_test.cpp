// Reading the X BitMap logo and writing the OutBitmap procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "postscript/postscript.h"
#include "postscript_test_support.h"
#include "support/test_support.h"

namespace tavox {
namespace {

// Follows a logo from XBM text to PostScript: xbm() builds the text of a file, load() reads the
// file into the page's logo, and writeOutBitmap() turns that logo into an image procedure. The
// logo keeps the bytes as the file has them; mirroring and inverting come when the procedure is
// written. A load that fails leaves the logo as it was and puts its reason into the page's
// messages. The last test takes the same path through the whole formatter with -b.
std::string hex(int value) {
  static const char digits[] = "0123456789abcdef";
  // High digit first, so 128 gives 0x80. The value must lie in 0 to 255, since there is one table
  // digit for each half of a byte.
  return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

// An XBM file as X writes it: the two defines, then the values, 12 a line.
std::string xbm(int width, int height, const std::vector<int>& values) {
  std::string text = "#define logo_width " + std::to_string(width) + "\n#define logo_height " +
                     std::to_string(height) + "\nstatic unsigned char logo_bits[] = {\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    text += (i % 12 == 0 ? "   " : " ") + hex(values[i]);
    // The end of the list goes before the row break: a 12th value that is also the last gets the
    // closing brace, not a comma.
    text += i + 1 == values.size() ? "};\n" : (i % 12 == 11 ? ",\n" : ",");
  }
  return text;
}

struct Loaded {
  int result;
  std::string messages;
};

// 0 when the picture loaded, 1 when it did not.
Loaded load(test::TestPage& t, const std::string& path) {
  const bool loaded = loadBitmap(path.c_str(), t.msg, t.logo);
  return {loaded ? 0 : 1, t.messages.text};
}

TEST(BitmapLogo, TenByTwoPicture) {
  test::TempDir dir;
  test::TestPage t;
  // A row is padded to whole bytes, so 10 pixels take 2 bytes and the two rows take 4 values.
  ASSERT_EQ(load(t, dir.write("ten.xbm", xbm(10, 2, {1, 2, 128, 0}))).result, 0);
  EXPECT_EQ(t.messages.text, "");
  EXPECT_EQ(t.logo.width, 10);
  EXPECT_EQ(t.logo.height, 2);
  EXPECT_EQ(t.logo.bytes, (std::vector<std::uint8_t>{1, 2, 128, 0}));
  writeOutBitmap(t.doc, t.logo);
  // XBM has the leftmost pixel in the lowest bit and 1 for black; the image operator wants the
  // highest bit first and 1 for white. So 1 is mirrored to 80 and inverted to 7f, and 2 goes
  // through 40 to bf. The matrix ends in the height because it flips the y axis: the first row of
  // data is the top one.
  EXPECT_EQ(t.text(),
            "/OutBitmap {10 2 1 [1 0 0 -1 0 2]\n"
            "\t{<\n"
            "\t7fbf\n"
            "\tfeff\n"
            "\t>} image}def\n");
}

TEST(BitmapLogo, Standard48By48File) {
  // Bytes whose image form is known: mirrored bit order, then inverted.
  const int pattern[] = {0x01, 0x80, 0x00, 0xFF, 0x0F, 0x3C};
  const char* const written[] = {"7f", "fe", "ff", "00", "0f", "c3"};
  // Every row of 6 bytes is the pattern once, so every data line is alike.
  std::vector<int> values;
  // 48 pixels are 6 bytes, times 48 rows is 288. The file has 12 values a line, two picture rows,
  // so its line breaks say nothing about where a row ends.
  for (int i = 0; i < 288; ++i) values.push_back(pattern[i % 6]);
  std::string row = "\t";
  for (const char* w : written) row += w;
  row += "\n";

  test::TempDir dir;
  test::TestPage t;
  ASSERT_EQ(load(t, dir.write("logo.xbm", xbm(48, 48, values))).result, 0);
  writeOutBitmap(t.doc, t.logo);
  std::string expected = "/OutBitmap {48 48 1 [1 0 0 -1 0 48]\n\t{<\n";
  for (int i = 0; i < 48; ++i) expected += row;
  expected += "\t>} image}def\n";
  EXPECT_EQ(t.text(), expected);
}

TEST(BitmapLogo, AcceptedVariants) {
  struct Case {
    const char* name;
    std::string file;
    int width;
    int height;
    std::vector<std::uint8_t> bytes;
  };
  const std::string defines = "#define w 8\n#define h 2\n";
  // The number of values needed comes from the header: 8 by 2 takes 2 bytes, 9 by 1 also takes 2.
  // Values past that number are left out, as the third one in the upper-case entry is. In the
  // long-line entry "#define w 8" is 11 characters, and 244 more fill the first piece to exactly
  // 255, so the second begins at " h 2".
  const Case cases[] = {
      {"ends right after the last value", defines + "{0x01, 0x02", 8, 2, {1, 2}},
      {"four-digit values give their first two digits", defines + "{0x1234, 0x5678};\n", 8, 2,
       {0x12, 0x56}},
      {"upper-case digits, one digit, blanks after x", defines + "{0xAB,0x7, x  c};", 8, 2,
       {0xAB, 0x07}},
      {"text between the values is skipped", defines + "{ /* 0 */ 0x01 junk\n\n 0x02 };", 8, 2,
       {1, 2}},
      {"CR LF line ends", "#define w 9\r\n#define h 1\r\n{\r\n0x01,\r\n0xff};\r\n", 9, 1,
       {1, 0xFF}},
      {"tabs count as white space", "#define\tw\t3\n#define\th\t1\n{0x05}", 3, 1, {5}},
      {"a sign before the number", "#define w +8\n#define h 1\n{0x05}", 8, 1, {5}},
      // The first line is read in two pieces of at most 255 characters; its
      // second piece is taken as the height line.
      {"a long line is read in pieces",
       "#define w 8" + std::string(244, 'y') + " h 2\n{0x01, 0x02}", 8, 2, {1, 2}},
      {"the largest side accepted", "#define w 10000\n#define h 1\n{" +
                                        [] {
                                          std::string v;
                                          // 10000 pixels need 1250 bytes. They stand on one line
                                          // far longer than 255 characters, so values are also
                                          // read across pieces.
                                          for (int i = 0; i < 1250; ++i) v += "0x01,";
                                          return v;
                                        }(),
       10000, 1, std::vector<std::uint8_t>(1250, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // A fresh page for each entry, so that no picture or message of the entry before can pass for
    // this one's.
    test::TestPage t;
    EXPECT_EQ(load(t, dir.write("a.xbm", c.file)).result, 0);
    EXPECT_EQ(t.messages.text, "");
    EXPECT_EQ(t.logo.width, c.width);
    EXPECT_EQ(t.logo.height, c.height);
    EXPECT_EQ(t.logo.bytes, c.bytes);
  }
}

TEST(BitmapLogo, RefusedFiles) {
  struct Case {
    const char* name;
    std::string file;
  };
  const std::string defines = "#define w 8\n#define h 2\n";
  // Most entries differ from a loadable file in one point. The wrapping width is 2^32 + 8: cut to
  // 32 bits it would be 8, and the single value would then be just enough for a picture. After
  // byte 26 the second value no longer counts, which leaves one of the two needed.
  const Case cases[] = {
      {"empty file", ""},
      {"two blanks after #define", "#define  logo_width 48\n#define logo_height 48\n{0x01};"},
      {"no height line", "#define w 8\n"},
      {"height 0", "#define w 8\n#define h 0\n{0x01};"},
      {"not XBM at all", "hello world\nthis is text\n"},
      {"a header line with one white space", "#define\n#define h 1\n{0x01}"},
      {"a header line without white space", "#define"},
      {"no opening brace", defines + "0x01, 0x02"},
      {"too few values", defines + "{0x01};\n"},
      {"end of input right after an x", defines + "{0x01, 0x"},
      {"a value that is not hexadecimal", defines + "{0x01, 0xzz};"},
      {"byte 26 ends the input", defines + "{0x01,\x1a 0x02};"},
      {"negative width", "#define w -8\n#define h 2\n{0x01, 0x02};"},
      {"negative height", "#define w 8\n#define h -2\n{0x01, 0x02};"},
      {"width beyond 10000", "#define w 10001\n#define h 1\n{0x01};"},
      {"height beyond 10000", "#define w 1\n#define h 10001\n{0x01};"},
      {"a width past every integer", "#define w 99999999999999999999999\n#define h 1\n{0x01};"},
      {"a width that wraps to a small number", "#define w 4294967304\n#define h 1\n{0x01};"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::TestPage t;
    std::string path = dir.write("bad.xbm", c.file);
    EXPECT_EQ(load(t, path).result, 1);
    EXPECT_EQ(t.messages.text, path + " is not bitmapfile.\n");
    // Some of these files fail after a good header, such as 8 by 2 with one value. Even then the
    // size already read must not show in the logo.
    EXPECT_TRUE(t.logo.bytes.empty());
    EXPECT_EQ(t.logo.width, 0);
    EXPECT_EQ(t.logo.height, 0);
  }
}

TEST(BitmapLogo, UnopenableFile) {
  test::TempDir dir;
  // The second path is the directory itself. Linux lets a directory be opened for reading and
  // fails at the read, yet the open error is the message expected here.
  for (const std::string& path : {dir.path() + "/missing.xbm", dir.path()}) {
    test::TestPage t;
    EXPECT_EQ(load(t, path).result, 1);
    EXPECT_EQ(t.messages.text, path + " open error.\n");
  }
}

// A file that opens but whose reading fails is said to be unreadable, not
// to be no bitmap: its contents were never seen.
TEST(BitmapLogo, UnreadableFile) {
  if (!test::kPosixFixtures) GTEST_SKIP() << "needs /proc/self/mem, a file whose reads fail (Linux)";
  test::TestPage t;
  // Opening one's own memory file works, but reading at offset 0 fails because nothing is mapped
  // at that address.
  EXPECT_EQ(load(t, "/proc/self/mem").result, 1);
  EXPECT_EQ(t.messages.text, "tavox: /proc/self/mem read error: Input/output error\n");
  EXPECT_TRUE(t.logo.bytes.empty());
}

TEST(BitmapLogo, AFailedSecondLoadKeepsTheFirstPictureWhole) {
  test::TempDir dir;
  std::string good = dir.write("good.xbm", xbm(10, 2, {1, 2, 128, 0}));
  // The header of a larger picture, then too few values for it.
  std::string bad = dir.write("bad.xbm", xbm(48, 48, {1, 2, 3}));
  test::TestPage t;
  ASSERT_EQ(load(t, good).result, 0);
  EXPECT_EQ(load(t, bad).result, 1);
  // The bad header says 48 by 48, which needs 288 values, and three are there. Width and height
  // must therefore change together with the bytes, once all of them have been read.
  EXPECT_EQ(t.logo.width, 10);
  EXPECT_EQ(t.logo.height, 2);
  EXPECT_EQ(t.logo.bytes, (std::vector<std::uint8_t>{1, 2, 128, 0}));

  // A successful second load replaces the picture.
  ASSERT_EQ(load(t, dir.write("small.xbm", xbm(3, 1, {5}))).result, 0);
  EXPECT_EQ(t.logo.width, 3);
  // Three pixels fit in one byte, so a single byte shows that the old four were replaced and not
  // added to.
  EXPECT_EQ(t.logo.bytes, (std::vector<std::uint8_t>{5}));
}

TEST(BitmapLogo, InTheDocument) {
  test::TempDir dir;
  std::string good = dir.write("good.xbm", xbm(10, 2, {1, 2, 128, 0}));
  std::string bad = dir.write("bad.xbm", xbm(48, 48, {1, 2, 3}));
  std::string text = dir.write("a.txt", "x\n", test::kPinnedTime);
  const std::string procedure =
      "/OutBitmap {10 2 1 [1 0 0 -1 0 2]\n\t{<\n\t7fbf\n\tfeff\n\t>} image}def\n";

  auto out = test::runFormatter({"tavox", "-b" + good, text});
  EXPECT_NE(out.document.find(procedure), std::string::npos);
  EXPECT_EQ(out.result, FormatterResult::complete);

  // A -b that did not load is said, the document is made all the same, and
  // the run fails.
  out = test::runFormatter({"tavox", "-b" + good, "-b" + bad, text});
  // The good picture was loaded first and is still drawn, as the failed load after it does not
  // clear the logo.
  EXPECT_NE(out.document.find(procedure), std::string::npos);
  EXPECT_EQ(out.messages, bad + " is not bitmapfile.\na.txt\t\t1 page\n");
  EXPECT_EQ(out.result, FormatterResult::pictureNotLoaded);

  out = test::runFormatter({"tavox", "-b" + bad, text});
  // With no picture loaded the procedure is left out altogether, while the text is still shown.
  EXPECT_EQ(out.document.find("OutBitmap"), std::string::npos);
  EXPECT_NE(out.document.find("(x) show\n"), std::string::npos);
  EXPECT_EQ(out.result, FormatterResult::pictureNotLoaded);

  // A file that failed as well is said first.
  out = test::runFormatter({"tavox", "-b" + bad, text, "missing.txt"});
  // Both things went wrong in this run, and one result has to stand for them: the missing text
  // file outranks the picture.
  EXPECT_EQ(out.result, FormatterResult::fileNotFormatted);
}

}  // namespace
}  // namespace tavox
