/*
 * Turns raw fuzz bytes into a command line and a source text, runs the formatter on them in this
 * process and judges what came out. describeFormatInput only fills a RunRecord; runFormatter puts
 * the text into a file, swaps its path in for the placeholder and collects the output as strings.
 * The two checks read nothing but the record, so they mean something only after a run.
 */
#include "fuzz_entry.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "base/descriptor_write.h"
#include "formatter/formatter.h"

namespace tavox::fuzz {

namespace {

constexpr std::string_view kPrologueStart = "%!PS-Adobe-1.0\n";
constexpr std::string_view kTrailerLine = "\n%%Trailer\n";
constexpr std::string_view kDocumentEnd = "original_state restore\n";

using StringDocument = StringDocumentDestination;
using StringMessages = StringMessageDestination;

// A file holding the given bytes, for the formatter to open by name or to
// read as standard input: a memory file where there is one, else a file
// made with mkstemp in TMPDIR and removed with this object.
class InputFile {
 public:
  explicit InputFile(std::string_view bytes) {
    fd_ = ::memfd_create("tavox-fuzz", MFD_CLOEXEC);
    if (fd_ >= 0) {
      path_ = "/proc/self/fd/" + std::to_string(fd_);
      // memfd_create can succeed where /proc is not mounted; the name could then not be opened, so
      // the descriptor is dropped and the fallback below takes over.
      if (::access(path_.c_str(), R_OK) != 0) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    if (fd_ < 0) {
      const char* dir = std::getenv("TMPDIR");
      path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/tavox-fuzz-XXXXXX";
      // mkstemp writes the chosen name over the X's in path_, so later opens and the unlink use
      // the real file.
      fd_ = ::mkstemp(path_.data());
      if (fd_ < 0) std::abort();  // no input to give: nothing this run could say
      unlinkPath_ = true;
    }
    // Writing leaves the offset at the end; without the rewind, reading this descriptor as
    // standard input would find nothing.
    if (!writeAll(fd_, bytes.data(), bytes.size()) || ::lseek(fd_, 0, SEEK_SET) != 0) std::abort();
  }
  ~InputFile() {
    ::close(fd_);
    if (unlinkPath_) ::unlink(path_.c_str());
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
  bool unlinkPath_ = false;
};

void runWithInput(RunRecord& record, int standardInputFd) {
  StringDocument document;
  StringMessages messages;
  FormatterHost host{document, messages, standardInputFd};
  // These pointers borrow from record.arguments, which must stay unchanged until formatterMain
  // returns. No null pointer ends the list; the count passed bounds it.
  std::vector<const char*> vector;
  vector.reserve(record.arguments.size());
  for (const std::string& argument : record.arguments) vector.push_back(argument.c_str());
  formatterMain(static_cast<int>(vector.size()), vector.data(), host);
  record.document = std::move(document.text);
  record.messages = std::move(messages.text);
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::size_t occurrences(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  // Stepping by one finds overlapping matches: in "\n%%Trailer\n%%Trailer\n" the second starts at
  // offset 10, on the line feed that ends the first, and a step of the piece's 11 bytes would miss
  // it.
  for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// A decimal number at `at`, advancing past it; -1 when there is none.
long readNumber(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return -1;
  long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Tested before the multiplication, so the largest result is 10000009 and long cannot
    // overflow. A number beyond that gives -1 with `at` left inside it.
    if (value > 1000000) return -1;
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

constexpr const char* kLayouts[9] = {nullptr, "-c80", "-c100", "-c120", "-c80x2", "-c2", "-y", "-y1", "-y2"};
constexpr const char* kKeisenAdjust[4] = {"-k", "-k-2", "-k3", "-k-9"};

// The text formatted under an XBM logo: a few lines, a page of its own.
constexpr std::string_view kLogoText = "logo\n\tunder\nthe (bitmap)\n";

}  // namespace

RunRecord describeFormatInput(const std::uint8_t* data, std::size_t size) {
  // Missing option bytes count as 0, so an input of any length, even empty, describes a run. With
  // two bytes, header is 2 and the text is empty.
  const std::uint8_t layoutByte = size > 0 ? data[0] : 0;
  const std::uint8_t flagByte = size > 1 ? data[1] : 0;
  const std::uint8_t tabByte = size > 2 ? data[2] : 0;
  const std::size_t header = size < 3 ? size : 3;

  RunRecord record;
  std::vector<std::string>& a = record.arguments;
  a.emplace_back("tavox");
  // Low nibbles 9 to 15 wrap round to entries 0 to 6; entry 0 is null and adds no option.
  if (const char* layout = kLayouts[(layoutByte & 0x0F) % 9]) a.emplace_back(layout);
  if (layoutByte & 0x40) {
    a.emplace_back("-f3");
    a.emplace_back("-d9");
    a.emplace_back("-nt");
  }
  switch (flagByte & 3) {
    case 1: a.emplace_back("-euc"); break;
    case 2: a.emplace_back("-utf8"); break;
    case 3: a.emplace_back("-euc"); a.emplace_back("-utf8"); break;
    default: break;
  }
  // tabByte serves three options: 0x45 has 2 in bits 5-6, which gives "-k3" when this flag is set,
  // 5 in its low bits, which gives "-t5", and bit 7 clear, so no -ps.
  if (flagByte & 0x04) a.emplace_back(kKeisenAdjust[(tabByte >> 5) & 3]);
  if (flagByte & 0x08) a.emplace_back("-l");
  if (flagByte & 0x10) a.emplace_back("-nl");
  if (flagByte & 0x20) a.emplace_back("-space");
  if (flagByte & 0x40) a.emplace_back("-m");
  if (flagByte & 0x80) a.emplace_back("-nh");
  if ((tabByte & 0x1F) != 0) a.emplace_back("-t" + std::to_string(tabByte & 0x1F));
  const bool postScriptFlag = (tabByte & 0x80) != 0;
  if (postScriptFlag) {
    a.emplace_back("-ps");
    a.emplace_back("-page3");
  }
  const int sources = (layoutByte >> 4) & 3;
  switch (sources) {
    case 0: a.emplace_back(""); break;
    case 2: a.emplace_back(kNamedSource); a.emplace_back(kNamedSource); break;
    case 3: a.emplace_back(""); a.emplace_back(kNamedSource); break;
    default: break;
  }
  record.passThroughPossible = sources == 1 && !postScriptFlag;
  record.standardInput.assign(reinterpret_cast<const char*>(data) + header, size - header);
  return record;
}

void runFormatter(RunRecord& record) {
  InputFile input(record.standardInput);
  for (std::string& argument : record.arguments) {
    // The record itself is changed and keeps a path that dies with `input`; to run the same case
    // again, describe it afresh.
    if (argument == kNamedSource) argument = input.path();
  }
  runWithInput(record, input.fd());
}

RunRecord runFormatInput(const std::uint8_t* data, std::size_t size) {
  RunRecord record = describeFormatInput(data, size);
  runFormatter(record);
  return record;
}

std::vector<RunRecord> runXbmInput(const std::uint8_t* data, std::size_t size) {
  // Must outlive both runs, since both command lines carry its path. The logo text gets a separate
  // InputFile in each run.
  InputFile bitmap(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<RunRecord> records(2);
  records[0].arguments = {"tavox", "-b" + bitmap.path(), ""};
  records[1].arguments = {"tavox", "-y2", "-b" + bitmap.path(), ""};
  for (RunRecord& record : records) {
    record.standardInput = kLogoText;
    runFormatter(record);
  }
  return records;
}

std::string documentProblem(const RunRecord& record) {
  const std::string_view document = record.document;
  // Comes before the prologue test because a passed-through text need not have the formatter's own
  // prologue or trailer; equality is its whole test.
  if (record.passThroughPossible &&
      (startsWith(record.standardInput, "%!") || startsWith(record.standardInput, "%%"))) {
    return document == record.standardInput ? "" : "PostScript input not passed through unchanged";
  }
  if (!startsWith(document, kPrologueStart)) return "document does not begin with the prologue";
  if (!endsWith(document, kDocumentEnd)) return "document does not end with \"original_state restore\"";
  if (occurrences(document, kTrailerLine) != 1) return "document has not exactly one trailer";
  return "";
}

std::string bitmapProblem(const RunRecord& record) {
  const std::string_view document = record.document;
  // Refusal is known only from the message wording; if those texts change in the formatter, a
  // refused logo is reported as an accepted one that is not painted.
  const bool refused = record.messages.find("is not bitmapfile.") != std::string::npos ||
                       record.messages.find("open error.") != std::string::npos ||
                       record.messages.find("malloc error.") != std::string::npos;
  const std::size_t start = document.find("/OutBitmap {");
  if (refused) return start == std::string_view::npos ? "" : "a refused logo is painted";
  if (start == std::string_view::npos) return "an accepted logo is not painted";
  // 12 is the length of "/OutBitmap {", so the width is read from the byte right after the brace.
  std::size_t at = start + 12;
  const long width = readNumber(document, at);
  if (at >= document.size() || document[at++] != ' ') return "no logo width";
  const long height = readNumber(document, at);
  // Also catches the -1 that readNumber gives for a missing or oversized number.
  if (width < 1 || height < 1) return "logo size out of range";
  constexpr std::string_view kImageStart = "\t{<\n";
  constexpr std::string_view kImageEnd = "\t>} image}def\n";
  const std::size_t open = document.find(kImageStart, at);
  const std::size_t close = document.find(kImageEnd, at);
  // The two markers cannot overlap, so once close is past open it is at least open + 4 and the
  // length computed below cannot wrap.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return "logo image not delimited";
  }
  // Rows are padded to whole bytes: width 9 gives (9 + 7) / 8 = 2 bytes, so each row must be a tab
  // and four hex digits, 5 characters.
  const long bytesPerRow = (width + 7) / 8;
  std::string_view rows = document.substr(open + kImageStart.size(), close - open - kImageStart.size());
  long rowCount = 0;
  while (!rows.empty()) {
    const std::size_t end = rows.find('\n');
    if (end == std::string_view::npos) return "logo row without a line end";
    std::string_view row = rows.substr(0, end);
    rows.remove_prefix(end + 1);
    if (row.size() != static_cast<std::size_t>(1 + 2 * bytesPerRow) || row[0] != '\t') {
      return "logo row of the wrong length";
    }
    for (char c : row.substr(1)) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return "logo row with a non-hex byte";
    }
    ++rowCount;
  }
  return rowCount == height ? "" : "logo has not the rows it declares";
}

}  // namespace tavox::fuzz
