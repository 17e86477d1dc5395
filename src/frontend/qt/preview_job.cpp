/*
 * Turns the dialog's request into either a document already copied together, for the pass-through
 * option, or the argument vector that the formatter runs later.
 */
#include "frontend/qt/preview_job.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "base/output.h"
#include "base/unique_fd.h"
#include "frontend/file_loader.h"

namespace tavox::gui {

PreviewJob previewJobFor(const PrintJobRequest& request, const PrivateDirectory& directory, MessageLog& log,
                         MessageBoxes& boxes) {
  PreviewJob job;
  if (request.layoutOption == kPassThroughOption) {
    std::string pattern = directory.file("passthrough-XXXXXX");
    // mkstemp replaces the X's in place, so `pattern` is the real path from here on.
    UniqueFd fd(directory.ok() ? ::mkstemp(pattern.data()) : -1);
    if (!fd) return job;  // the render reports the missing document
    {
      FdDocumentDestination out(fd.get());
      DocumentSink sink(out);
      for (const std::string& file : jobFiles(request)) passThroughFile(file.c_str(), sink, log);
    }
    job.passThroughDocument = pattern;
    return job;
  }
  // The order is the program name, the layout option, the checked options, then the files.
  job.arguments = {"tavox", request.layoutOption};
  for (std::string& option : jobOptions(request, boxes)) job.arguments.push_back(std::move(option));
  for (std::string& file : jobFiles(request)) job.arguments.push_back(std::move(file));
  return job;
}

}  // namespace tavox::gui
