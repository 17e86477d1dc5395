// The spooler through libcups: a raw job on a CUPS queue, and the CUPS
// default destination as the default printer entry.
//
// OpenPrinterA    -> httpConnect2 to the server (so that a server that is
//                    down is told apart from an unknown printer), then
//                    cupsGetNamedDest and cupsCopyDestInfo
// StartDocPrinterA-> cupsCreateDestJob (title = the document name, at most
//                    255 bytes, the length of an IPP name)
// WritePrinter    -> cupsWriteRequestData, the first one after
//                    cupsStartDestDocument with CUPS_FORMAT_RAW (CUPS takes
//                    no empty document)
// EndDocPrinter   -> cupsFinishDestDocument; a job that got no bytes (the
//                    formatter ended with its usage banner) is cancelled, and
//                    so is one whose document did not arrive whole
// GetLastError    -> cupsLastError, FormatMessageA -> cupsLastErrorString,
//                    both taken at the failure
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/print_job.h"

namespace tavox {

class CupsSpooler : public Spooler {
 public:
  CupsSpooler();
  ~CupsSpooler() override;
  CupsSpooler(const CupsSpooler&) = delete;
  CupsSpooler& operator=(const CupsSpooler&) = delete;

  bool openPrinter(const std::string& device) override;
  bool startDocument(const std::string& documentName, const std::string& port) override;
  void write(const char* data, std::size_t size) override;
  void endDocument() override;
  void closePrinter() override;
  long lastError() const override { return errorCode_; }
  std::string errorText(long code) const override;

  // What the job came to, for a command that reports it: the job id (0 when
  // none), the bytes written, whether every write was taken and the job
  // ended as it should (with its document, or cancelled for being empty).
  int jobId() const { return jobId_; }
  std::size_t bytesWritten() const { return bytesWritten_; }
  bool empty() const { return empty_; }
  bool writesFailed() const { return writesFailed_; }
  bool finished() const { return finished_; }
  const std::string& finishError() const { return finishError_; }

 private:
  void setError(long code, std::string text);
  bool startData();
  struct State;
  std::unique_ptr<State> state_;
  long errorCode_ = 0;
  std::string errorString_;
  int jobId_ = 0;
  bool writesFailed_ = false;
  bool finished_ = false;
  bool empty_ = false;
  std::size_t bytesWritten_ = 0;
  std::string finishError_;
};

// The CUPS server as libcups names it (CUPS_SERVER, client.conf, the
// local socket).
std::string cupsServerName();

// The default printer entry "device,driver,port" of the CUPS default
// destination: queue name, printer-make-and-model, device-uri. ",,," when
// there is no default destination or no server.
std::string cupsDefaultPrinterEntry();

struct CupsDestination {
  std::string name;
  std::string makeAndModel;
  std::string deviceUri;
  bool isDefault = false;
};
// The destinations of the server, for the printer chooser.
std::vector<CupsDestination> cupsDestinations();

}  // namespace tavox
