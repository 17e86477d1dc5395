// The print job's PDF for a driverless queue: the PostScript streamed to
// Ghostscript as the job writes it, never kept in a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frontend/pdf_document.h"
#include "support/test_support.h"

namespace tavox {
namespace {

// Whether any file under `dir` holds `text`.
bool anyFileHolds(const std::string& dir, const std::string& text) {
  // Walks the whole tree and reads each regular file as raw bytes, so the text is found in binary
  // files too. The first hit ends the search.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(PdfDocumentTest, ThePostScriptIsStreamedNotKept) {
  test::TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  // Copied at once, because setenv may make the pointer from getenv invalid.
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const std::string marker = "% a line only the document holds";
  {
    std::string error;
    std::unique_ptr<PdfDocument> pdf = PdfDocument::create(PaperSize::A4, error);
    ASSERT_NE(pdf, nullptr) << error;
    std::string page = "%!PS\n" + marker + "\n/Courier findfont 10 scalefont setfont\n";
    for (int i = 0; i < 200; ++i) page += "72 700 moveto (a page of the job) show showpage\n";
    ASSERT_TRUE(pdf->append(page.data(), page.size(), error)) << error;
    EXPECT_FALSE(anyFileHolds(tmp.path(), marker));
    ASSERT_TRUE(pdf->render(nullptr, error)) << error;
    EXPECT_EQ(test::readFile(pdf->pdfPath()).substr(0, 5), "%PDF-");
    // The marker is a PostScript comment, so it does not become page content. Finding it would
    // mean that the source itself had been stored.
    EXPECT_FALSE(anyFileHolds(tmp.path(), marker));
  }
  // The document was destroyed at the end of the block above, so its PDF and any working files
  // must be gone by now.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  // An old value that was empty is treated like one that was not set.
  if (saved.empty()) ::unsetenv("TMPDIR");
  else ::setenv("TMPDIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace tavox
