/*
 * Sends PostScript documents to a Windows print queue, and answers which printers there are and
 * what an error code means. open() checks the printer and its driver, makes the temporary file,
 * and only then starts a document; the job it returns owns the printer handle and the file.
 * write() fills the file alone, and finish() copies it to the spooler, then ends or deletes the
 * job. A failure on the way is kept in lost_ and lostWords_ and decides what finish() reports.
 */
#include "frontend/winspool/winspool_spooler.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "base/system.h"
#include "frontend/utf16.h"

namespace tavox {

namespace {

SpoolFailure failure(SpoolFailure::Stage stage, DWORD code) {
  return {stage, static_cast<long>(code), windowsErrorText(code)};
}

// An open printer, closed when it goes.
class PrinterHandle {
 public:
  PrinterHandle() = default;
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  ~PrinterHandle() { close(); }
  // False with the error code in GetLastError.
  bool open(const std::wstring& name) {
    if (name.empty()) {
      ::SetLastError(ERROR_INVALID_PRINTER_NAME);
      return false;
    }
    std::wstring copy = name;  // OpenPrinterW takes a name it may write
    return ::OpenPrinterW(copy.data(), &handle_, nullptr) != 0;
  }
  HANDLE get() const { return handle_; }
  // The caller must close the handle from here on; the destructor finds null and does nothing.
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void close() {
    if (handle_ != nullptr) ::ClosePrinter(std::exchange(handle_, nullptr));
  }

 private:
  HANDLE handle_ = nullptr;
};

// Whether the printer's driver takes PostScript passed through to the
// device: "" when it does, else why not, in the user's terms.
std::string postScriptRefusal(const std::wstring& name, const std::string& shownName) {
  HDC dc = ::CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
  // A second try that names WINSPOOL as the driver; the error reported below is this one's.
  if (dc == nullptr) dc = ::CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr);
  if (dc == nullptr) {
    const DWORD code = ::GetLastError();
    return "The printer '" + shownName + "' was not sent anything: its driver could not be asked whether it takes " +
           "PostScript (CreateDC failed: " + std::to_string(code) + ", " + windowsErrorText(code) + ").";
  }
  const DWORD escape = POSTSCRIPT_PASSTHROUGH;
  const int supported = ::ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr);
  ::DeleteDC(dc);
  // Zero means the driver lacks the escape and a negative result is an error; both count as a
  // refusal.
  if (supported > 0) return "";
  return "The printer '" + shownName + "' was not sent anything: its driver does not take PostScript, " +
         "and tavox prints PostScript only. Choose a PostScript printer.";
}

// A started document whose bytes wait in a private temporary file until the
// job is finished: a job given up before then leaves the spooler a document
// without a byte, which it drops. (A document that has had bytes cannot be
// withdrawn everywhere: Wine's spooler prints it anyway once it ends.)
class WinspoolJob : public SpoolJob {
 public:
  WinspoolJob(HANDLE printer, DWORD job, int pending, std::string name, const std::atomic<bool>* cancel)
      : printer_(printer), job_(job), pending_(pending), name_(std::move(name)), cancel_(cancel) {}
  ~WinspoolJob() override {
    // A job dropped without finish() or cancel() is deleted here; after either of them printer_ is
    // null.
    if (printer_ != nullptr) cancel();
  }
  WinspoolJob(const WinspoolJob&) = delete;
  WinspoolJob& operator=(const WinspoolJob&) = delete;

  bool write(const char* data, std::size_t size) override {
    if (lost_) return false;
    if (!system::writeAll(pending_, data, size)) {
      lost_ = true;
      lostWords_ = "the document could not be kept for the spooler: " + system::errorText(errno) + "; the job was cancelled";
      return false;
    }
    // A write of no bytes does not count, so a job with only such writes ends as empty.
    wrote_ = wrote_ || size > 0;
    return true;
  }

  SpoolerOutcome finish() override {
    // Copying comes first because it can itself set lost_ or stop at a cancel; the checks below
    // then see either.
    if (!lost_ && wrote_) hand();
    if (lost_) {
      cancel();
      return {SpoolerOutcome::Kind::failed, lostWords_};
    }
    // hand() returns without a word when cancelled, so this check keeps a half-copied document
    // from being ended as delivered. A failure already noted wins over a cancel.
    if (cancelRequested()) {
      cancel();
      return {SpoolerOutcome::Kind::cancelled, "the job was cancelled"};
    }
    if (!wrote_) {
      cancel();
      return {SpoolerOutcome::Kind::empty, ""};
    }
    // The job is the spooler's only once the document has ended: a queue
    // that refuses jobs says so here.
    const bool ended = ::EndDocPrinter(printer_) != 0;
    // Read before close(), whose calls may overwrite it.
    const DWORD code = ::GetLastError();
    close();
    if (!ended)
      return {SpoolerOutcome::Kind::failed, "the printer '" + name_ + "' did not take the job (EndDocPrinter failed: " +
                                                std::to_string(code) + ", " + windowsErrorText(code) + ")"};
    return {SpoolerOutcome::Kind::delivered, ""};
  }

  void cancel() override {
    if (printer_ == nullptr) return;
    ::SetJobW(printer_, job_, 0, nullptr, JOB_CONTROL_DELETE);
    ::EndDocPrinter(printer_);
    close();
  }

 private:
  bool cancelRequested() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }

  // Hands the kept document to the spooler; a cancel stops it.
  void hand() {
    if (!system::rewind(pending_)) {
      lost_ = true;
      lostWords_ = "the document kept for the spooler could not be read back; the job was cancelled";
      return;
    }
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    // Asked before each piece of up to 65536 bytes, so a cancel takes effect once the piece being
    // written is through.
    while (!cancelRequested()) {
      const std::ptrdiff_t n = system::readSome(pending_, buffer.get(), kPiece);
      if (n == 0) return;
      if (n < 0) {
        lost_ = true;
        lostWords_ = "the document kept for the spooler could not be read back: " + system::errorText(errno);
        return;
      }
      // WritePrinter may take less than it is offered: if 40000 of 65536 bytes go first, the next
      // round offers the other 25536. A success with nothing written counts as a failure, or the
      // loop might never end.
      for (std::ptrdiff_t done = 0; done < n;) {
        DWORD written = 0;
        if (!::WritePrinter(printer_, buffer.get() + done, static_cast<DWORD>(n - done), &written) || written == 0) {
          const DWORD code = ::GetLastError();
          lost_ = true;
          lostWords_ = "WritePrinter on '" + name_ + "' failed: " + std::to_string(code) + ", " +
                       windowsErrorText(code) + "; the job was cancelled";
          return;
        }
        done += written;
      }
    }
  }

  // Both members are emptied as they are closed, so a later cancel() or the destructor does
  // nothing more.
  void close() {
    ::ClosePrinter(std::exchange(printer_, nullptr));
    system::closeDescriptor(std::exchange(pending_, -1));
  }

  static constexpr std::size_t kPiece = 1 << 16;
  HANDLE printer_;
  DWORD job_;
  int pending_;
  std::string name_;
  // The caller's flag, not owned, so it must outlive the job. Null means that no cancel is ever
  // seen.
  const std::atomic<bool>* cancel_;
  bool wrote_ = false;
  bool lost_ = false;
  std::string lostWords_;
};

}  // namespace

// Opening the printer is the whole test: one that opens is raw, and the handle is closed again on
// return.
Spooler::KindAnswer WinspoolSpooler::queueKind(const std::string& destination, const std::atomic<bool>*) {
  PrinterHandle printer;
  if (!printer.open(utf16(destination))) return {std::nullopt, failure(SpoolFailure::Stage::printer, ::GetLastError())};
  return {QueueKind::raw, {}};
}

Spooler::Opened WinspoolSpooler::open(const std::string& destination, const SpoolRequest& request) {
  const std::wstring name = utf16(destination);
  PrinterHandle printer;
  if (!printer.open(name)) return {nullptr, failure(SpoolFailure::Stage::printer, ::GetLastError())};
  const std::string refusal = postScriptRefusal(name, destination);
  if (!refusal.empty()) return {nullptr, {SpoolFailure::Stage::refused, 0, refusal}};
  std::wstring title = utf16(request.title.empty() ? std::string("tavox") : request.title);
  std::wstring datatype = L"RAW";  // the bytes as they are, never the driver's default (often EMF)
  DOC_INFO_1W document{title.data(), nullptr, datatype.data()};
  // Made before the document is started, so a failure here leaves no job in the queue.
  const int pending = system::openAnonymousTemporaryFile();
  if (pending < 0) {
    const int error = errno;
    return {nullptr, {SpoolFailure::Stage::refused, 0,
                      "No job was made on '" + destination + "': no temporary file for the document (" +
                          system::errorText(error) + ")."}};
  }
  const DWORD job = ::StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&document));
  if (job == 0) {
    // Saved first, since closing the file may change the last error.
    const DWORD code = ::GetLastError();
    system::closeDescriptor(pending);
    return {nullptr, failure(SpoolFailure::Stage::document, code)};
  }
  return {std::make_unique<WinspoolJob>(printer.release(), job, pending, destination, request.cancel), {}};
}

std::vector<WindowsPrinter> windowsPrinters() {
  std::vector<WindowsPrinter> printers;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  // The first call has no buffer and only learns the bytes needed; a list that outgrows them
  // before the second call makes that one fail, and the result is empty.
  DWORD needed = 0, count = 0;
  ::EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return printers;
  std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
  if (!::EnumPrintersW(flags, nullptr, 2, buffer.get(), needed, &needed, &count)) return printers;
  const std::string defaultName = windowsDefaultPrinter();
  // The texts lie in the same buffer as the records, so they are copied out as UTF-8 before it
  // goes.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
  auto text = [](const wchar_t* wide) { return wide != nullptr ? utf8(wide) : std::string(); };
  for (DWORD i = 0; i < count; ++i) {
    WindowsPrinter printer{text(info[i].pPrinterName), text(info[i].pDriverName), text(info[i].pPortName), false};
    printer.isDefault = printer.name == defaultName;
    printers.push_back(std::move(printer));
  }
  return printers;
}

std::string windowsDefaultPrinter() {
  DWORD size = 0;
  ::GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return "";
  // size counts the terminator: for "Lab" it is 4, and the resize below cuts the name back to 3.
  std::wstring name(size, L'\0');
  if (!::GetDefaultPrinterW(name.data(), &size)) return "";
  name.resize(wcsnlen(name.c_str(), name.size()));
  return utf8(name);
}

std::string windowsErrorText(unsigned long code) {
  wchar_t buffer[512];
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                   sizeof buffer / sizeof buffer[0], nullptr);
  // n is 0 when the system gives no text for the code, which leads to the "error N" answer below.
  std::wstring text(buffer, n);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  if (text.empty()) return "error " + std::to_string(code);
  return utf8(text);
}

}  // namespace tavox
