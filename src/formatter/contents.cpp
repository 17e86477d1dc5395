// The table of contents: entries collected in a temporary Shift-JIS text
// file while the files print, then that file formatted as pages of its own.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/source_stream.h"
#include "base/system.h"
#include "decoding/file_name.h"
#include "formatter/run.h"

namespace tavox {

namespace {

constexpr int kEntriesPerHeading = (70 - 4) / 2;
constexpr int kEntryColumns = 70;
// 30 blanks, then 目, an ideographic space and 次 in Shift-JIS.
constexpr char kHeading[] =
    "                              \x96\xda\x81\x40\x8e\x9f\n";

}  // namespace

void ContentsFile::close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
}

void addContentsEntry(ContentsFile& contents, std::string_view name, long long firstPageNumber) {
  std::FILE* file = contents.file;
  if (contents.entryCount % kEntriesPerHeading == 0) {
    std::fputs(kHeading, file);
    std::fputs("\n\n\n", file);
  }
  std::fputs("\n", file);
  char entry[kEntryColumns + 16];
  std::memset(entry, '.', kEntryColumns);
  // The file is Shift-JIS: a UTF-8 name is converted. A name longer than
  // the entry is cut after its 70th column, never inside a pair.
  const std::string sjis = fileNameInShiftJis(name);
  std::size_t cut = 0;
  while (cut < sjis.size()) {
    const auto b = static_cast<std::uint8_t>(sjis[cut]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    const std::size_t length = lead && cut + 1 < sjis.size() ? 2 : 1;
    if (cut + length > kEntryColumns) break;
    cut += length;
  }
  std::memcpy(entry, sjis.data(), cut);
  int n = std::snprintf(entry + kEntryColumns, sizeof entry - kEntryColumns, "%4lld\n", firstPageNumber);
  // The entry is text, not a format: a "%" in a name is written as it is.
  std::fwrite(entry, 1, kEntryColumns + static_cast<std::size_t>(n), file);
  ++contents.entryCount;
}

int runContentsPass(RunContext& run, const FormatterOptions& contentsOptions) {
  // A contents file that could not be written whole (its disk full, a file
  // size limit) gives no table at all: a partial one would misstate the
  // document. The document is still finished, and the run fails.
  std::FILE* file = run.contents.file;
  if (std::fflush(file) != 0 || std::ferror(file)) {
    run.msg.diagnostic("tavox: temp file write error: %s\n", system::errorText(errno != 0 ? errno : EIO).c_str());
    run.progress.sourceFailed = true;
    return 0;
  }
  // Read back from the start; the contents pages show no header, so the
  // source needs no name.
  if (!system::rewind(::fileno(file))) return 0;
  SourceStream stream(::fileno(file), false);
  // The contents pages always have 77 display lines: the writer declares
  // them where the document's line count says otherwise (a switched
  // layout, or -space).
  const int pages = formatSource(run, contentsOptions, "", stream, SourceRole::Contents);
  if (stream.readError() != 0) reportReadError(run, "temp file", stream.readError());
  return pages;
}

}  // namespace tavox
