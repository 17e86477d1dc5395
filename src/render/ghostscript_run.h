// One run of the Ghostscript program, started with an argument vector in an
// environment of our own, fed its document through a stream as the document
// is made.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/render_control.h"

namespace tavox::render {

// The line the prolog writes on standard output at the end of each page.
extern const char* const kPageMarker;
// The line the prolog writes when the document asks for a Japanese font and
// none was found.
extern const char* const kNoFontMarker;

struct GhostscriptRun {
  bool started = false;    // false: the program could not be started
  bool cancelled = false;  // stopped on the caller's request
  bool timedOut = false;   // stopped at the time limit
  bool exitedCleanly = false;
  bool lackedJapaneseFont = false;  // the no-font line was seen
  int pages = 0;           // page ends seen
  std::string output;      // everything else it wrote, standard error included
};

// The time Ghostscript may spend on a document: `perMegabyte` of processor
// time for each started megabyte of it (zero: no limit). Processor time,
// so that an input that comes slowly or a busy machine does not count.
std::chrono::seconds timeLimitFor(std::chrono::seconds perMegabyte, std::uint64_t documentBytes);

// A running `gs`: standard input a stream that write() feeds, standard
// output and error read for page ends, its own process group (killed as a
// whole when it is stopped). Only PATH, HOME and the locale variables of the
// caller's environment reach it, with TMPDIR set to `scratchDir`; the
// descriptors of `inherited` are its descriptors 3, 4, ... in that order.
class Ghostscript {
 public:
  static std::unique_ptr<Ghostscript> start(const std::vector<std::string>& arguments,
                                            const std::string& scratchDir, const std::vector<int>& inherited,
                                            RenderControl* control, std::chrono::seconds limitPerMegabyte);
  ~Ghostscript();
  Ghostscript(const Ghostscript&) = delete;
  Ghostscript& operator=(const Ghostscript&) = delete;

  // Hands bytes of the document over, reading what the program says
  // meanwhile. False once it takes no more: it has ended, or it was stopped
  // (cancel, time limit).
  bool write(const char* data, std::size_t size);
  // Ends the document and waits for the program to end (or stops it at
  // the limit or on cancel).
  GhostscriptRun finish();

 private:
  Ghostscript() = default;
  void stop();
  void checkLimits();
  // Waits up to `milliseconds` for output (and, when `forInput`, for room
  // in the input); false when the program has closed its output.
  bool pump(bool forInput, int milliseconds);

  int pid_ = -1;
  int input_ = -1;   // our end of its standard input
  int output_ = -1;  // our end of its standard output and error
  bool stopped_ = false;
  bool reaped_ = false;
  std::uint64_t written_ = 0;
  std::chrono::seconds limitPerMegabyte_{0};
  RenderControl* control_ = nullptr;
  std::chrono::steady_clock::time_point lastDrain_{};
  std::string pending_;
  GhostscriptRun run_;
};

// The first error Ghostscript reported in `output`, in its own words.
std::string ghostscriptError(const std::string& output);

}  // namespace tavox::render
