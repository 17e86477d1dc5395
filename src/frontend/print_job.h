// The print job: option check, file-list expansion, and the job
// itself over a spooler interface, with the formatter (or the PostScript
// pass-through) writing into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/output.h"

namespace tavox {

// ---- Layout choices ----------------------------------------

struct LayoutChoice {
  int radioId;          // 1010 to 1016, 1019
  const char* caption;  // the radio button's caption
  const char* option;   // what the job puts in slot 1
};
inline constexpr int kLayoutChoiceCount = 8;
// In the order of the search of layoutOptionFromRadios.
extern const LayoutChoice layoutChoices[kLayoutChoiceCount];
inline constexpr const char* kDefaultLayoutOption = "-c120";
inline constexpr const char* kPassThroughOption = "-ps";
// The choice for an index 0..7, a radio id, an option ("-c80") or a caption
// ("80x70" is the first such, portrait); null when none matches.
const LayoutChoice* findLayoutChoice(std::string_view text);

// ---- Argument pools ----------------------------------------------------

// 12800 bytes holding strings one after another, each with its terminator;
// the vector's entries point into it. Reused from the start by every job.
class ArgumentPool {
 public:
  static constexpr std::size_t kBytes = 12800;
  void clear() { used_ = 0; }
  std::size_t used() const { return used_; }
  // Stores the text and its terminator at `used`; the caller has checked room.
  const char* store(std::string_view text);
  const char* storeJoined(std::string_view directory, std::string_view name);

 private:
  char bytes_[kBytes];
  std::size_t used_ = 0;
};

// The process's pools (the option pool and file-name pool).
ArgumentPool& optionPool();
ArgumentPool& fileNamePool();

// Option check: each blank-separated token (at most 255 characters; a tab
// belongs to the token) into the pool, a token not beginning with '-'
// replaced by "-h", a layout option's letter by 'h', each with its message
// box. Returns the number stored.
int checkOptions(std::string_view optionText, const char** slots, int capacity, ArgumentPool& pool);
int checkOptions(std::string_view optionText, const char** slots, int capacity);

// File-list expansion: each blank-separated token (at most 259 characters)
// joined to the directory with "/"; a token with '*' or '?' is matched with
// fnmatch against the entries of its directory (in name order, directories
// skipped). Returns the number stored.
int expandFileList(std::string_view directory, std::string_view fileText, const char** slots, int capacity,
                   ArgumentPool& pool);
int expandFileList(std::string_view directory, std::string_view fileText, const char** slots, int capacity);

// ---- Spooler -----------------------------------------------------------

// The raw print job interface, in the shape of the Win32 spooler: a printer
// opened by its device string, a document started with a name and an output
// target, bytes, end. libcups stands behind it (spool/cups_spooler.h); tests
// use fakes.
class Spooler {
 public:
  virtual ~Spooler() = default;
  // OpenPrinterA. False with lastError() set.
  virtual bool openPrinter(const std::string& device) = 0;
  // StartDocPrinterA with the document name (the job title) and the port.
  // False with lastError() set; a failed start leaves no job behind.
  virtual bool startDocument(const std::string& documentName, const std::string& port) = 0;
  // WritePrinter: one call per DocumentDestination write.
  virtual void write(const char* data, std::size_t size) = 0;
  // EndDocPrinter, ClosePrinter.
  virtual void endDocument() = 0;
  virtual void closePrinter() = 0;
  // GetLastError, FormatMessageA.
  virtual long lastError() const = 0;
  virtual std::string errorText(long code) const = 0;
};

// setDocumentPrinter: the open job as the formatter's document destination;
// every write becomes one Spooler::write.
class SpoolerDocument : public DocumentDestination {
 public:
  explicit SpoolerDocument(Spooler& spooler) : spooler_(spooler) {}
  // The spooler keeps its own record of a write that failed (it cancels such a job).
  int write(const char* data, std::size_t size) override {
    spooler_.write(data, size);
    return 0;
  }

 private:
  Spooler& spooler_;
};

// What the dialog shows while the job runs (the wait cursor).
class JobUi {
 public:
  virtual ~JobUi() = default;
  virtual void showWaitCursor() {}
  virtual void restoreCursor() {}
};

struct PrintJobRequest {
  std::string device;       // at most 127 characters are used
  std::string port;         // at most 63
  std::string layoutOption = kDefaultLayoutOption;
  std::string optionText;   // at most 127
  std::string directory;    // the job directory
  std::string fileText;     // at most 12799
  int standardInputFd = 0;  // what the formatter reads when no file is named
};

inline constexpr int kJobArgumentSlots = 2000;

// Runs one job: 1 when the job was opened and ended, 0 when the printer or
// the document could not be opened (two message boxes: the failure text and
// the spooler's text for its code).
int runPrintJob(Spooler& spooler, const PrintJobRequest& request, JobUi* ui = nullptr);

// the Print command: the empty-field message box, or runPrintJob.
// Returns runPrintJob's result, or 0 for an empty field.
int printCommand(Spooler& spooler, const PrintJobRequest& request, JobUi* ui = nullptr);

}  // namespace tavox
