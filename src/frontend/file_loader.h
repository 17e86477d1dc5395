// The file loader and the PostScript pass-through.
//
// loadTextFile reads a file whole into a guarded block and splits it into
// NUL-terminated lines; passThroughFile copies a file that already is
// PostScript into the print job line by line, each line ended by one LF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/output.h"
#include "frontend/message_log.h"

namespace tavox {

// A guarded block: tag (32 bits), size (32 bits), the data, then the guard
// word "TAVX" and a NUL byte. Returns the data's address, or null.
void* guardedAlloc(std::size_t size, int tag);
// Checks the guard; when damaged shows "INDEX=%d, SIZE=%d" titled
// "Heap Faild". Releases the block in every case. Null does nothing.
void guardedFree(void* data);
inline constexpr std::size_t kGuardedHeaderBytes = 8;
inline constexpr std::size_t kGuardBytes = 5;

// Loads a file: 1 on success (0 lines and no table for an empty file or one
// that begins with NUL), 0 on failure after one message in `log`.
// lineTable[i] is the i-th line, NUL-terminated, without its line end.
int loadTextFile(const char* fileName, int& loadedLines, char**& lineTable, int tag, MessageLog& log = messageLog());
void releaseTextFile(char** lineTable);

// Copies a PostScript file ("%!" or "%%" first) into the document, each line
// followed by "\n"; reports any other file as not PostScript. False when
// the file could not be read or is not PostScript (an empty file is passed
// over).
bool passThroughFile(const char* fileName, DocumentSink& document, MessageLog& log = messageLog());

}  // namespace tavox
