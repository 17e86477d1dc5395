#include "frontend/qt/preview_job.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "base/output.h"
#include "frontend/file_loader.h"

namespace tavox::gui {

namespace {

std::string limited(const std::string& text, std::size_t max) { return text.size() > max ? text.substr(0, max) : text; }

}  // namespace

PreviewJob previewJobFor(const PrintJobRequest& request, const PrivateDirectory& directory) {
  PreviewJob job;
  const std::string optionText = limited(request.optionText, 127);
  const std::string fileText = limited(request.fileText, 12799);
  // Pools of the preview's own: a print job may be using the process's.
  auto options = std::make_unique<ArgumentPool>();
  auto names = std::make_unique<ArgumentPool>();
  auto slots = std::make_unique<const char*[]>(kJobArgumentSlots);
  if (request.layoutOption == kPassThroughOption) {
    int m = expandFileList(request.directory, fileText, slots.get(), kJobArgumentSlots, *names);
    std::string pattern = directory.file("passthrough-XXXXXX");
    int fd = directory.ok() ? ::mkstemp(pattern.data()) : -1;
    if (fd < 0) return job;  // the render reports the missing document
    {
      FdDocumentDestination out(fd);
      DocumentSink sink(out);
      for (int i = 0; i < m; ++i) passThroughFile(slots[i], sink);
    }
    ::close(fd);
    job.passThroughDocument = pattern;
    return job;
  }
  job.arguments = {"tavox", request.layoutOption};
  int n = checkOptions(optionText, slots.get(), kJobArgumentSlots - 2, *options);
  int m = expandFileList(request.directory, fileText, slots.get() + n, kJobArgumentSlots - 2 - n, *names);
  for (int i = 0; i < n + m; ++i) job.arguments.emplace_back(slots[i]);
  return job;
}

}  // namespace tavox::gui
