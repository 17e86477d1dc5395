// The spooler through libcups, and the CUPS destinations for the printer
// chooser. How each call maps onto libcups is in frontend/spooler.h.
//
// Every exchange with the server has a bound (30 s unless set): a server
// that does not answer within it is given up, the job cancelled, and the
// user told "the print server at HOST:PORT is not answering". Once the
// document is in, the job's state is followed for at most the bound:
// completed is printed, a job still pending, held or processing then is
// queued; a job that got no bytes is cancelled, and so is one whose
// document did not arrive whole.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/printer_destination.h"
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

  KindAnswer queueKind(const std::string& destination, const std::atomic<bool>* cancel) override;
  Opened open(const std::string& destination, const SpoolRequest& request) override;

  // What the last job opened came to, for a caller that reports it: the
  // job id (0 when none), the bytes written, its outcome, whether it ended
  // as it should (printed, or cancelled for being empty), and the failure
  // in words.
  int jobId() const;
  std::size_t bytesWritten() const;
  SpoolerOutcome outcome() const;
  bool finished() const;
  bool empty() const { return outcome().kind == SpoolerOutcome::Kind::empty; }
  std::string finishError() const;

  struct State;
  struct Record;

 private:
  std::shared_ptr<Record> last() const;
  const CupsSpoolerOptions options_;
  mutable std::mutex mutex_;
  std::shared_ptr<Record> last_;
};

// The CUPS server as libcups names it (CUPS_SERVER, client.conf, the
// local socket).
std::string cupsServerName();
// "HOST:PORT", or the socket's path: how messages name the server.
std::string cupsServerLabel();

// The CUPS default destination: queue name, printer-make-and-model,
// device-uri. All empty when there is no default destination, no server,
// or no answer within `bound` (then `*silent`, when given, is set), or once
// `cancel` is set.
PrinterDestination cupsDefaultDestination(std::chrono::milliseconds bound = std::chrono::milliseconds(30000),
                                          bool* silent = nullptr, const std::atomic<bool>* cancel = nullptr);

struct CupsDestination {
  std::string name;
  std::string makeAndModel;
  std::string deviceUri;
  bool isDefault = false;
  // What the printer is doing, in words: "ready", "printing", "stopped",
  // "not accepting jobs"; empty when the server does not say.
  std::string state = {};
  PrinterDestination printer() const { return {name, makeAndModel, deviceUri}; }
};
// The destinations of the server, for the printer chooser; none, and
// `*silent` set, when the server does not answer within `bound`; none
// once `cancel` is set.
std::vector<CupsDestination> cupsDestinations(std::chrono::milliseconds bound = std::chrono::milliseconds(30000),
                                              bool* silent = nullptr, const std::atomic<bool>* cancel = nullptr);

// What a queue offers for the job options, as IPP names the values
// ("two-sided-long-edge", "4", "iso_a4_210x297mm"); empty lists when the
// server does not say (or does not answer within `bound`).
struct QueueOffers {
  int maxCopies = 1;                   // copies-supported's upper bound
  std::vector<std::string> sides;      // sides-supported
  std::vector<std::string> numberUp;   // number-up-supported
  std::vector<std::string> media;      // media-supported
  std::string defaultMedia;            // the queue's default paper
  bool pageRanges = false;             // page-ranges-supported
  bool collation = false;              // collated and uncollated copies both
  bool operator==(const QueueOffers&) const = default;
};
QueueOffers cupsQueueOffers(const std::string& queue, std::chrono::milliseconds bound = std::chrono::milliseconds(5000));

}  // namespace tavox
