// The PostScript pass-through: a file that already is PostScript goes into
// the print job as it is, its line ends made LF.
#pragma once

#include "base/output.h"
#include "frontend/message_log.h"

namespace tavox {

// Copies a PostScript file ("%!" or "%%" first) into the document, in
// pieces as it is read: CR LF and lone CR become LF, and a last line without
// a line end gets one. The text of a file ends at its first NUL byte. Any
// other file is reported as not PostScript and nothing of it is written.
// False when the file could not be opened or read, or is not PostScript;
// an empty file, or one that begins with NUL, is passed over silently.
bool passThroughFile(const char* fileName, DocumentSink& document, MessageLog& log);

}  // namespace tavox
