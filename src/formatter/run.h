// The inner parts of a formatter run, between its entry and the layers
// below: the files' page loop and the table of contents.
#pragma once

#include <string_view>

#include "base/source_stream.h"
#include "formatter/options.h"
#include "formatter/run_context.h"

namespace tavox {

// Formats one source ("" is standard input) under `options`; returns its
// pages, or its sheets where two pages share one.
int formatFile(RunContext& run, const FormatterOptions& options, const char* name);
// What a source is to the run.
enum class SourceRole { File, Contents };
// Formats a source already open; `name` is what the page headers show.
int formatSource(RunContext& run, const FormatterOptions& options, const char* name, SourceStream& stream,
                 SourceRole role = SourceRole::File);

// Says that reading a source failed, naming it (`what`) and the reason, and
// marks the run failed; the pages of what was read before it stay.
void reportReadError(RunContext& run, const char* what, int error);

// Table of contents: one entry per formatted file, naming the number its
// first page printed as; then the collected entries formatted as pages of
// their own under the contents pass's options. Returns the contents pages.
void addContentsEntry(ContentsFile& contents, std::string_view name, long long firstPageNumber);
int runContentsPass(RunContext& run, const FormatterOptions& contentsOptions);

}  // namespace tavox
