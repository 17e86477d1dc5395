// The preview's rendering, away from the window: the job's document made
// as Print makes it, its first pages rendered on their own so that they can
// be shown at once, then the whole document as the PDF that the preview
// shows and saves. Runs on a worker thread; it touches no widget and no
// process-wide state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/render.h"

namespace tavox::gui {

// A directory of mode 0700 under $TMPDIR (else /tmp) holding one preview's
// files, removed with everything in it when the last owner lets it go.
class PrivateDirectory {
 public:
  PrivateDirectory();
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The job as Print sends it: the formatter's argument vector (argv[0]
// included), or for the PostScript pass-through the document already
// copied together from the files.
struct PreviewJob {
  std::vector<std::string> arguments;
  int standardInputFd = -1;  // what the formatter reads when no file is named
  std::string passThroughDocument;  // a path; when set, `arguments` is unused
  RenderOptions render;
};

// Where a document's pages begin and its trailer, from its page comments
// ("%%Page:" lines, "%%Trailer", "%%Pages: N").
struct DocumentOutline {
  int pages = 0;                   // as the trailer counts them
  std::uint64_t cut = 0;           // the start of the page after the first ones
  std::uint64_t trailer = 0;       // the start of the "%%Trailer" line
};
// The outline with `cut` after the first `firstPages` pages; nothing when the
// document has no more pages than that, or lacks the comments.
std::optional<DocumentOutline> outlineDocument(const std::string& path, int firstPages);
// The first pages as a document of their own: the prolog and those pages,
// then the trailer. False when it could not be written.
bool writeFirstPages(const std::string& path, const DocumentOutline& outline, const std::string& target);

struct PreviewEvents {
  // The first pages' PDF, while the whole is still being made.
  std::function<void(const std::string& pdf, int pageCount)> firstPages;
  // Pages of the whole done so far.
  std::function<void(int done, int pageCount)> progress;
};

struct PreviewResult {
  bool ok = false;
  bool cancelled = false;
  std::string error;     // in words, empty when ok or cancelled
  std::string pdf;       // the whole document, when ok
  int pages = 0;
  std::string messages;  // the formatter's, one per line
};

// How many pages the quick first pass renders.
inline constexpr int kFirstPassPages = 2;

// Makes the job's PDF in `directory`; `control` cancels (and its onPage is
// the preview's own). Events come on the calling thread.
PreviewResult renderPreview(const PreviewJob& job, const PrivateDirectory& directory, RenderControl& control,
                            const PreviewEvents& events);

}  // namespace tavox::gui
