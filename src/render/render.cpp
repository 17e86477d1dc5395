#include "render/render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "formatter/formatter.h"
#include "render/font_prolog.h"
#include "render/ghostscript_run.h"
#include "render/japanese_font.h"
#include "render/private_files.h"

namespace tavox {

namespace {

struct PaperName {
  const char* name;           // what users type
  const char* ghostscript;    // Ghostscript's -sPAPERSIZE name
  PaperSize size;
};
constexpr PaperName kPapers[] = {
    {"a4", "a4", PaperSize::A4},    {"letter", "letter", PaperSize::Letter},
    {"a3", "a3", PaperSize::A3},    {"b4", "jisb4", PaperSize::B4},
    {"b5", "jisb5", PaperSize::B5}, {"legal", "legal", PaperSize::Legal},
};

const char* ghostscriptPaper(PaperSize size) {
  for (const PaperName& p : kPapers)
    if (p.size == size) return p.ghostscript;
  return "a4";
}

// Marks the time during which files of the renderer's own exist under a name.
class NamedFilesHeld {
 public:
  explicit NamedFilesHeld(RenderControl* control) : control_(control) {
    if (control_) control_->holdsNamedFiles.store(true);
  }
  ~NamedFilesHeld() {
    if (control_) control_->holdsNamedFiles.store(false);
  }
  NamedFilesHeld(const NamedFilesHeld&) = delete;
  NamedFilesHeld& operator=(const NamedFilesHeld&) = delete;

 private:
  RenderControl* control_;
};

RenderOutcome failed(std::string error) {
  RenderOutcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// Ghostscript reads "%d" and the like in an output file name as a page
// number template; a literal "%" is written "%%".
std::string outputFileArgument(const std::string& path) {
  std::string out = "-sOutputFile=";
  for (char c : path) {
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

// A file operand that Ghostscript cannot take for an option ("-x") or an
// argument file ("@x").
std::string fileOperand(const std::string& path) {
  return path.empty() || path[0] == '/' ? path : "./" + path;
}

RenderOutcome renderDocument(const std::string& postscriptPath, const std::string& pdfPath,
                             const RenderOptions& options, RenderControl* control) {
  std::string error;
  std::set<std::string> cmaps;
  if (!render::japaneseFontCMaps(postscriptPath, cmaps, error)) return failed(error);
  std::optional<render::FontFile> font;
  if (!cmaps.empty()) {
    font = render::findJapaneseFont();
    if (!font) return failed("no Japanese font found: install fonts-ipafont-mincho");
  }
  if (control && control->cancel.load()) return failed("cancelled");

  NamedFilesHeld held(control);
  std::optional<render::PrivateDirectory> scratch = render::PrivateDirectory::create(error);
  if (!scratch) return failed(error);
  std::string resources = scratch->path() + "/resources";
  if (::mkdir(resources.c_str(), 0700) != 0)
    return failed("cannot make " + resources + ": " + std::strerror(errno));
  if (font && !scratch->writeFile("resources/cidfmap", render::cidFontMap(*font), error))
    return failed(error);
  if (!scratch->writeFile("prolog.ps", render::fontProlog(cmaps, render::kPageMarker), error))
    return failed(error);

  bool toStandardOutput = pdfPath == "-";
  std::optional<render::PendingFile> pending =
      toStandardOutput ? std::nullopt : render::PendingFile::beside(pdfPath, error);
  if (!toStandardOutput && !pending) return failed(error);
  std::string outputPath = pending ? pending->path() : scratch->path() + "/out.pdf";

  std::vector<std::string> arguments = {
      "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q",
      "-I" + resources,
      "-sDEVICE=pdfwrite",
      // Every font embedded, the Courier and Times faces too.
      "-dPDFSETTINGS=/prepress",
      // Landscape sheets shown the way their text reads.
      "-dAutoRotatePages=/PageByPage",
      // The paper of the document whatever its own page requests say.
      std::string("-sPAPERSIZE=") + ghostscriptPaper(options.paper), "-dFIXEDMEDIA",
      outputFileArgument(outputPath),
      scratch->path() + "/prolog.ps",
      fileOperand(postscriptPath),
  };
  render::GhostscriptRun run = render::runGhostscript(arguments, scratch->path(), control);
  if (!run.started) return failed("cannot run Ghostscript (gs): install ghostscript");
  if (run.cancelled) return failed("cancelled");
  if (!run.exitedCleanly || run.output.find("Error: ") != std::string::npos)
    return failed("Ghostscript could not render the document: " + render::ghostscriptError(run.output));

  if (toStandardOutput) {
    if (!render::copyFileTo(outputPath, 1, error)) return failed(error);
  } else if (!pending->commit(pdfPath, error)) {
    return failed(error);
  }
  RenderOutcome outcome;
  outcome.ok = true;
  outcome.pages = run.pages;
  return outcome;
}

// The formatter's document, in a file that has no name from the moment it
// is made: nothing of it can be left behind, however the process ends.
class AnonymousDocument : public DocumentDestination {
 public:
  AnonymousDocument() {
    std::string pattern = render::temporaryDirectory() + "/tavox-document-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());  // Ghostscript reads it through /dev/fd
    if (fd_ >= 0) ::unlink(name.data());
    else error_ = errno;
  }
  ~AnonymousDocument() override {
    if (fd_ >= 0) ::close(fd_);
  }
  AnonymousDocument(const AnonymousDocument&) = delete;
  AnonymousDocument& operator=(const AnonymousDocument&) = delete;

  int write(const char* data, std::size_t size) override {
    while (fd_ >= 0 && error_ == 0 && size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : ENOSPC;
        break;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
      written_ += static_cast<std::size_t>(n);
    }
    return error_;
  }
  bool usable() const { return fd_ >= 0 && error_ == 0; }
  std::string error() const { return std::strerror(error_); }
  std::size_t written() const { return written_; }
  std::string path() const { return "/dev/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::size_t written_ = 0;
};

}  // namespace

std::optional<PaperSize> paperSizeFromName(std::string_view name) {
  for (const PaperName& p : kPapers) {
    std::string_view known = p.name;
    if (known.size() == name.size() &&
        std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      return p.size;
  }
  return std::nullopt;
}

RenderOutcome renderPdf(const std::string& postscriptPath, const std::string& pdfPath,
                        const RenderOptions& options, RenderControl* control) {
  return renderDocument(postscriptPath, pdfPath, options, control);
}

RenderOutcome formatToPdf(int argc, const char* const* argv, const std::string& pdfPath,
                          const RenderOptions& options, MessageDestination& messages,
                          RenderControl* control) {
  AnonymousDocument document;
  if (!document.usable())
    return failed("cannot make a temporary file in " + render::temporaryDirectory() + ": " + document.error());
  // An option not understood is named before the banner, as the tavox command does.
  FormatterHost host{.document = document, .messages = messages, .standardInputFd = 0, .nameBadOption = true};
  int status = exitStatus(formatterMain(argc, argv, host));
  RenderOutcome outcome;
  if (!document.usable()) {
    outcome = failed("cannot write the temporary document: " + document.error());
  } else if (document.written() == 0) {
    outcome = failed("no PDF written: no file was formatted");
  } else {
    outcome = renderDocument(document.path(), pdfPath, options, control);
  }
  outcome.formatterStatus = status;
  return outcome;
}

}  // namespace tavox
