// One run of the Ghostscript program, started with an argument vector.
#pragma once

#include <string>
#include <vector>

#include "render/render_control.h"

namespace tavox::render {

// The line the prolog writes on standard output at the end of each page.
extern const char* const kPageMarker;

struct GhostscriptRun {
  bool started = false;    // false: the program could not be started
  bool cancelled = false;  // stopped on the caller's request
  bool exitedCleanly = false;
  int pages = 0;           // page ends seen
  std::string output;      // everything else it wrote, standard error included
};

// Runs `gs` with `arguments` (after the program name), standard input from
// /dev/null and TMPDIR set to `scratchDir` so that its own temporary files
// go where the caller removes them. Counts the page ends as they come
// (reporting each to control->onPage) and stops the program when
// control->cancel is set.
GhostscriptRun runGhostscript(const std::vector<std::string>& arguments, const std::string& scratchDir,
                              RenderControl* control);

// The first error Ghostscript reported in `output`, in its own words.
std::string ghostscriptError(const std::string& output);

}  // namespace tavox::render
