// The spooler through libcups, and the CUPS default destination as the
// default printer entry.
//
// openPrinter   -> httpConnect2 to the server (so that a server that is down
//                  is told apart from an unknown printer), cupsGetNamedDest,
//                  cupsCopyDestInfo
// startDocument -> cupsCreateDestJob (title = the document name, at most
//                  255 bytes, the length of an IPP name)
// write         -> cupsWriteRequestData, the first one after
//                  cupsStartDestDocument (CUPS takes no empty document); a
//                  document to be sent as PDF is kept in a private file
//                  instead, and rendered and sent when it ends
// endDocument   -> cupsFinishDestDocument, then the job's state followed for
//                  at most the bound: completed is printed, a job still
//                  pending, held or processing then is queued; a job that
//                  got no bytes is cancelled, and so is one whose document
//                  did not arrive whole
// lastError     -> cupsLastError, errorText -> cupsLastErrorString, both taken
//                  at the failure
//
// Every exchange with the server has a bound (30 s unless set): a server
// that does not answer within it is given up, the job cancelled, and the
// user told "the print server at HOST:PORT is not answering".
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "frontend/spooler.h"

namespace tavox {

struct CupsSpoolerOptions {
  std::chrono::milliseconds bound{30000};
  // Whether the job is followed once the document is in, for at most the
  // bound, until it completes or fails; without, the job ends as queued.
  bool followJob = true;
};

class CupsSpooler : public Spooler {
 public:
  explicit CupsSpooler(CupsSpoolerOptions options = {});
  ~CupsSpooler() override;
  CupsSpooler(const CupsSpooler&) = delete;
  CupsSpooler& operator=(const CupsSpooler&) = delete;

  bool openPrinter(const std::string& device) override;
  bool startDocument(const std::string& documentName, const std::string& port) override;
  void write(const char* data, std::size_t size) override;
  void endDocument() override;
  void closePrinter() override;
  long lastError() const override;
  std::string errorText(long code) const override;

  bool takesRawDocuments() const override;
  void setDocumentFormat(DocumentFormat format) override;
  void watchCancel(const std::atomic<bool>* cancel) override;
  bool writing() const override;
  SpoolerOutcome outcome() const override;

  // What the job came to, for a caller that reports it: the job id (0 when
  // none), the bytes written, whether the job ended as it should (printed,
  // or cancelled for being empty), and the failure in words.
  int jobId() const;
  std::size_t bytesWritten() const;
  bool finished() const;
  bool empty() const { return outcome().kind == SpoolerOutcome::Kind::empty; }
  std::string finishError() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The CUPS server as libcups names it (CUPS_SERVER, client.conf, the
// local socket).
std::string cupsServerName();
// "HOST:PORT", or the socket's path: how messages name the server.
std::string cupsServerLabel();

// The default printer entry "device,driver,port" of the CUPS default
// destination: queue name, printer-make-and-model, device-uri. ",,," when
// there is no default destination, no server, or no answer within `bound`
// (then `*silent`, when given, is set), or once `cancel` is set.
std::string cupsDefaultPrinterEntry(std::chrono::milliseconds bound = std::chrono::milliseconds(30000),
                                    bool* silent = nullptr, const std::atomic<bool>* cancel = nullptr);

struct CupsDestination {
  std::string name;
  std::string makeAndModel;
  std::string deviceUri;
  bool isDefault = false;
};
// The destinations of the server, for the printer chooser; none, and
// `*silent` set, when the server does not answer within `bound`; none
// once `cancel` is set.
std::vector<CupsDestination> cupsDestinations(std::chrono::milliseconds bound = std::chrono::milliseconds(30000),
                                              bool* silent = nullptr, const std::atomic<bool>* cancel = nullptr);

}  // namespace tavox
