// The paper sizes' names: as IPP and a queue's PPD give them, both ways.
#include <gtest/gtest.h>

#include <optional>

#include "base/paper_size.h"

namespace tavox {
namespace {

TEST(PaperSizeNames, MediaNamesOfTheSizes) {
  struct Case {
    const char* media;
    std::optional<PaperSize> size;
  } cases[] = {{"iso_a4_210x297mm", PaperSize::A4},       {"A4", PaperSize::A4},
               {"na_letter_8.5x11in", PaperSize::Letter}, {"Letter", PaperSize::Letter},
               {"jis_b4_257x364mm", PaperSize::B4},       {"NA_LEGAL_8.5X14IN", PaperSize::Legal},
               {"iso_a5_148x210mm", std::nullopt},        {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(paperSizeFromMedia(c.media), c.size) << c.media;
}

TEST(PaperSizeNames, EachSizeByItsNamesBothWays) {
  for (PaperSize size : {PaperSize::A4, PaperSize::Letter, PaperSize::A3, PaperSize::B4, PaperSize::B5, PaperSize::Legal}) {
    EXPECT_EQ(paperSizeFromMedia(pwgMediaName(size)), size) << pwgMediaName(size);
    EXPECT_EQ(paperSizeFromName(paperSizeName(size)), size) << paperSizeName(size);
  }
}

}  // namespace
}  // namespace tavox
