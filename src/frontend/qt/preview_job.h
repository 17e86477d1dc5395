// The preview's job made from the dialog's fields exactly as Print makes
// its own: the same option check (with its message boxes), the same file
// list, the same layout option, or for the PostScript pass-through the same
// files copied together. Runs on the dialog's thread.
#pragma once

#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/qt/preview_render.h"

namespace tavox::gui {

// The job of `request`; a pass-through document is written into
// `directory`, its messages into `log`, the option check's boxes to `boxes`.
PreviewJob previewJobFor(const PrintJobRequest& request, const PrivateDirectory& directory, MessageLog& log,
                         MessageBoxes& boxes);

}  // namespace tavox::gui
