#include "render/render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "formatter/formatter.h"
#include "render/cmap_tables.h"
#include "render/font_prolog.h"
#include "render/ghostscript_run.h"
#include "render/japanese_font.h"
#include "render/private_files.h"

namespace tavox {

namespace {

// Ghostscript's -sPAPERSIZE name of a size.
const char* ghostscriptPaper(PaperSize size) {
  switch (size) {
    case PaperSize::A4: return "a4";
    case PaperSize::Letter: return "letter";
    case PaperSize::A3: return "a3";
    case PaperSize::B4: return "jisb4";
    case PaperSize::B5: return "jisb5";
    case PaperSize::Legal: return "legal";
  }
  return "a4";
}

RenderOutcome failed(std::string error) {
  RenderOutcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// The CMaps of the formatter's Japanese fonts: two-byte JIS, half-width
// katakana, and the characters beyond JIS X 0208 by their UCS-2 codes.
std::set<std::string> formatterCMaps() {
  std::set<std::string> cmaps;
  for (const char* name : {"H", "Hankaku", "UniJIS-UCS2-H"})
    if (render::knownCMap(name)) cmaps.insert(name);
  return cmaps;
}

std::string secondsText(std::chrono::seconds limit) {
  return std::to_string(limit.count()) + (limit.count() == 1 ? " second" : " seconds");
}

}  // namespace

struct PdfRender::State {
  std::string pdfPath;
  RenderOptions options;
  RenderControl* control = nullptr;
  std::set<std::string> cmaps = formatterCMaps();
  std::optional<render::OutputTarget> target;  // none for standard output
  std::string error;                           // the first failure
  std::optional<NamedFilesHeld> held;
  std::optional<render::PrivateDirectory> scratch;
  std::optional<render::PendingFile> pending;  // the PDF, for a file replaced whole
  int scratchPdf = -1;                         // the PDF, for one written through
  int resources = -1;
  std::unique_ptr<render::Ghostscript> gs;
  std::uint64_t written = 0;
  std::optional<RenderOutcome> outcome;  // once finished
  // The Japanese fonts' setup is made when the document first names the
  // family (before Ghostscript reads that name), so that a document without
  // Japanese text costs nothing of the tables.
  bool japanesePrepared = false;
  std::optional<render::FontFile> font;
  std::string tail;  // the end of the last piece, for a name cut in two

  ~State() {
    gs.reset();  // stopped before its files go
    if (scratchPdf >= 0) ::close(scratchPdf);
    if (resources >= 0) ::close(resources);
  }
  bool begin();
  bool prepareJapanese();
  bool deliver();
  RenderOutcome finish();
  bool fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }
};

// The private files, Ghostscript started and given the prolog. Ghostscript
// gets no name of the caller's: it writes the PDF to descriptor 3 and finds
// its resources through descriptor 4, whatever bytes the names hold.
bool PdfRender::State::begin() {
  held.emplace(control);
  std::optional<render::PrivateDirectory> made = render::PrivateDirectory::create(error);
  if (!made) return false;
  scratch.emplace(std::move(*made));
  std::string resourceDir = scratch->path() + "/resources";
  if (::mkdir(resourceDir.c_str(), 0700) != 0)
    return fail("cannot make " + resourceDir + ": " + std::strerror(errno));
  // The font map at once: Ghostscript may read it before the document asks
  // for a Japanese font, and keeps what it read.
  if (!cmaps.empty()) font = render::findJapaneseFont();
  if (font && !scratch->writeFile("resources/cidfmap", render::cidFontMap(*font), error)) return false;
  resources = ::open(resourceDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (resources < 0) return fail("cannot open " + resourceDir + ": " + std::strerror(errno));
  int pdf = -1;
  if (target && !target->writeThrough) {
    std::optional<render::PendingFile> file = render::PendingFile::beside(target->path, error);
    if (!file) return false;
    pending.emplace(std::move(*file));
    pdf = pending->descriptor();
  } else {
    std::string path = scratch->path() + "/out.pdf";
    pdf = scratchPdf = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (pdf < 0) return fail("cannot make " + path + ": " + std::strerror(errno));
  }
  std::vector<std::string> arguments = {
      "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q",
      "-I/dev/fd/4",
      "-sDEVICE=pdfwrite",
      // Every font embedded, the Courier and Times faces too.
      "-dPDFSETTINGS=/prepress",
      // Landscape sheets shown the way their text reads.
      "-dAutoRotatePages=/PageByPage",
      // The paper of the document whatever its own page requests say.
      std::string("-sPAPERSIZE=") + ghostscriptPaper(options.paper), "-dFIXEDMEDIA",
      "-sOutputFile=/dev/fd/3",
      "-_",  // the prolog, then the document, from standard input read in blocks (with "-", a line at a time)
  };
  gs = render::Ghostscript::start(arguments, scratch->path(), {pdf, resources}, control,
                                  options.timeLimitPerMegabyte);
  std::string prolog = render::fontProlog(cmaps, render::kPageMarker, "/dev/fd/4/japanese.ps");
  gs->write(prolog.data(), prolog.size());
  return true;
}

bool PdfRender::State::prepareJapanese() {
  japanesePrepared = true;
  std::string setup = font ? render::japaneseFontSetup(cmaps) : render::noJapaneseFontSetup(render::kNoFontMarker);
  return scratch->writeFile("resources/japanese.ps", setup, error);
}

bool PdfRender::State::deliver() {
  if (target && !target->writeThrough) return pending->commit(target->path, error);
  int to = 1;
  if (target) {
    to = ::open(target->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (to < 0) return fail("cannot write " + pdfPath + ": " + std::strerror(errno));
  }
  bool ok = render::copyFileTo(scratchPdf, to, target ? pdfPath : "the PDF to standard output", error);
  if (target && ::close(to) != 0 && ok) ok = fail("cannot write " + pdfPath + ": " + std::strerror(errno));
  return ok;
}

PdfRender::PdfRender(const std::string& pdfPath, const RenderOptions& options, RenderControl* control)
    : state_(std::make_unique<State>()) {
  state_->pdfPath = pdfPath;
  state_->options = options;
  state_->control = control;
  if (pdfPath != "-") state_->target = render::resolveOutputTarget(pdfPath, state_->error);
}

PdfRender::~PdfRender() = default;

int PdfRender::write(const char* data, std::size_t size) {
  State& s = *state_;
  if (!s.error.empty() || (!s.gs && !s.begin())) return EPIPE;
  if (!s.japanesePrepared && !s.cmaps.empty()) {
    static constexpr std::string_view kFamily = "Ryumin-Light";
    std::string_view piece(data, size);
    bool named = piece.find(kFamily) != std::string_view::npos ||
                 (s.tail + std::string(piece.substr(0, std::min(size, kFamily.size())))).find(kFamily) != std::string::npos;
    if (named && !s.prepareJapanese()) return EPIPE;
    s.tail = std::string(piece.substr(size - std::min(size, kFamily.size() - 1)));
  }
  if (!s.gs->write(data, size)) return EPIPE;
  s.written += size;
  return 0;
}

std::uint64_t PdfRender::written() const { return state_->written; }

RenderOutcome PdfRender::finish() {
  State& s = *state_;
  if (!s.outcome) s.outcome = s.finish();
  return *s.outcome;
}

RenderOutcome PdfRender::State::finish() {
  State& s = *this;
  if (s.error.empty() && !s.gs) s.begin();
  if (!s.error.empty()) return failed(s.error);
  render::GhostscriptRun run = s.gs->finish();
  if (!run.started) return failed("cannot run Ghostscript (gs): install ghostscript");
  if (run.cancelled) return failed("cancelled");
  if (run.timedOut)
    return failed("Ghostscript stopped at the time limit: " +
                  secondsText(render::timeLimitFor(s.options.timeLimitPerMegabyte, s.written)) +
                  " of processor time for this document");
  if (run.lackedJapaneseFont) return failed(render::kNoJapaneseFontWords);
  if (!run.exitedCleanly || run.output.find("Error: ") != std::string::npos)
    return failed("Ghostscript could not render the document: " + render::ghostscriptError(run.output));
  if (!s.deliver()) return failed(s.error);
  RenderOutcome outcome;
  outcome.ok = true;
  outcome.pages = run.pages;
  return outcome;
}

RenderOutcome renderPdf(const std::string& postscriptPath, const std::string& pdfPath,
                        const RenderOptions& options, RenderControl* control) {
  std::string error;
  std::set<std::string> cmaps;
  // The fonts prepared are the ones the document names (it may be any
  // PostScript, not only the formatter's).
  if (!render::japaneseFontCMaps(postscriptPath, cmaps, error)) return failed(error);
  int in = ::open(postscriptPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failed("cannot read the document " + postscriptPath + ": " + std::strerror(errno));
  PdfRender render(pdfPath, options, control);
  render.state_->cmaps = std::move(cmaps);
  constexpr std::size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> buffer(new char[kBlock]);
  for (;;) {
    ssize_t n = ::read(in, buffer.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the document " + postscriptPath + ": " + std::strerror(errno);
      break;
    }
    if (n == 0 || render.write(buffer.get(), static_cast<std::size_t>(n)) != 0) break;
  }
  ::close(in);
  RenderOutcome outcome = render.finish();
  return error.empty() || !outcome.ok ? outcome : failed(error);
}

RenderOutcome formatToPdf(int argc, const char* const* argv, const std::string& pdfPath,
                          const RenderOptions& options, MessageDestination& messages,
                          RenderControl* control) {
  PdfRender render(pdfPath, options, control);
  // An option not understood is named before the banner, as the tavox command does.
  FormatterHost host{.document = render, .messages = messages, .standardInputFd = 0, .nameBadOption = true};
  int status = exitStatus(formatterMain(argc, argv, host));
  RenderOutcome outcome = render.written() == 0 && render.state_->error.empty()
                              ? failed("no PDF written: no file was formatted")
                              : render.finish();
  outcome.formatterStatus = status;
  return outcome;
}

}  // namespace tavox
