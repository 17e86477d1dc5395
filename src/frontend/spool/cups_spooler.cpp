#include "frontend/spool/cups_spooler.h"

#include <cups/cups.h>

#include "base/utf8_cut.h"


namespace tavox {

namespace {

constexpr int kConnectTimeoutMs = 30000;

// A connection to the server that libcups names, or null (libcups then
// holds the failure: service-unavailable, "Host is down").
http_t* connectToServer() {
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr);
}

// IPP names (job-name) hold at most 255 octets; cupsd drops a longer one
// for "Untitled". Cut there, never inside a UTF-8 character.
std::string ippName(const std::string& text) {
  constexpr std::size_t kMax = 255;
  return text.substr(0, utf8CutPoint(text, kMax));
}

std::string optionOf(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  return value != nullptr ? value : "";
}

}  // namespace

struct CupsSpooler::State {
  http_t* http = nullptr;
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  std::string documentName;
  bool jobOpen = false;
  bool documentStarted = false;
};

CupsSpooler::CupsSpooler() : state_(std::make_unique<State>()) {}

CupsSpooler::~CupsSpooler() {
  if (state_->jobOpen) endDocument();
  closePrinter();
}

void CupsSpooler::setError(long code, std::string text) {
  errorCode_ = code;
  errorString_ = std::move(text);
}

bool CupsSpooler::openPrinter(const std::string& device) {
  closePrinter();
  jobId_ = 0;
  writesFailed_ = finished_ = empty_ = false;
  bytesWritten_ = 0;
  finishError_.clear();
  state_->http = connectToServer();
  if (state_->http == nullptr) {
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
      setError(cupsLastError(), cupsLastErrorString());
    else
      setError(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "Host is down");
    return false;
  }
  // An empty name would select the default destination; the spooler knows
  // no printer of that name.
  if (!device.empty()) state_->dest = cupsGetNamedDest(state_->http, device.c_str(), nullptr);
  if (state_->dest == nullptr) {
    if (device.empty() || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
      setError(IPP_STATUS_ERROR_NOT_FOUND, "The printer or class does not exist.");
    else
      setError(cupsLastError(), cupsLastErrorString());
    closePrinter();
    return false;
  }
  state_->info = cupsCopyDestInfo(state_->http, state_->dest);
  if (state_->info == nullptr) {
    setError(cupsLastError(), cupsLastErrorString());
    closePrinter();
    return false;
  }
  return true;
}

bool CupsSpooler::startDocument(const std::string& documentName, const std::string& /*port*/) {
  if (state_->http == nullptr) {
    setError(IPP_STATUS_ERROR_INTERNAL, "The printer is not open.");
    return false;
  }
  // The output target of a CUPS queue is its own device; the port is only
  // shown (label, failure message).
  int job = 0;
  const std::string title = ippName(documentName);
  ipp_status_t status = cupsCreateDestJob(state_->http, state_->dest, state_->info, &job, title.c_str(), 0, nullptr);
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0) {
    setError(status > IPP_STATUS_OK_EVENTS_COMPLETE ? status : cupsLastError(), cupsLastErrorString());
    return false;
  }
  jobId_ = job;
  state_->documentName = title;
  state_->jobOpen = true;
  return true;
}

// The document is started with its first bytes: CUPS takes no empty
// document, and a job that gets none is cancelled when it ends.
bool CupsSpooler::startData() {
  if (state_->documentStarted) return true;
  http_status_t started = cupsStartDestDocument(state_->http, state_->dest, state_->info, jobId_,
                                                state_->documentName.c_str(), CUPS_FORMAT_RAW, 0, nullptr, 1);
  if (started != HTTP_STATUS_CONTINUE) {
    finishError_ = cupsLastErrorString();
    writesFailed_ = true;
    return false;
  }
  state_->documentStarted = true;
  return true;
}

void CupsSpooler::write(const char* data, std::size_t size) {
  if (!state_->jobOpen || writesFailed_ || size == 0) return;
  if (!startData()) return;
  if (cupsWriteRequestData(state_->http, data, size) != HTTP_STATUS_CONTINUE) {
    finishError_ = cupsLastErrorString();
    writesFailed_ = true;
  }
  bytesWritten_ += size;
}

void CupsSpooler::endDocument() {
  if (!state_->jobOpen) return;
  state_->jobOpen = false;
  if (!state_->documentStarted) {
    if (writesFailed_) {
      finished_ = false;
    } else {
      empty_ = true;
      finished_ = true;
    }
    cupsCancelDestJob(state_->http, state_->dest, jobId_);
    return;
  }
  state_->documentStarted = false;
  ipp_status_t status = cupsFinishDestDocument(state_->http, state_->dest, state_->info);
  finished_ = status <= IPP_STATUS_OK_EVENTS_COMPLETE && !writesFailed_;
  if (!finished_) {
    if (finishError_.empty()) finishError_ = cupsLastErrorString();
    // A document that did not arrive whole is not printed in part.
    cupsCancelDestJob(state_->http, state_->dest, jobId_);
  }
}

void CupsSpooler::closePrinter() {
  if (state_->info != nullptr) cupsFreeDestInfo(state_->info);
  if (state_->dest != nullptr) cupsFreeDests(1, state_->dest);
  if (state_->http != nullptr) httpClose(state_->http);
  state_->info = nullptr;
  state_->dest = nullptr;
  state_->http = nullptr;
  state_->jobOpen = false;
  state_->documentStarted = false;
}

std::string CupsSpooler::errorText(long code) const {
  if (code == errorCode_ && !errorString_.empty()) return errorString_;
  return ippErrorString(static_cast<ipp_status_t>(code));
}

std::string cupsServerName() { return cupsServer(); }

std::string cupsDefaultPrinterEntry() {
  http_t* http = connectToServer();
  if (http == nullptr) return ",,,";
  cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
  std::string entry = ",,,";
  if (dest != nullptr) {
    entry = std::string(dest->name) + "," + optionOf(dest, "printer-make-and-model") + "," +
            optionOf(dest, "device-uri");
    cupsFreeDests(1, dest);
  }
  httpClose(http);
  return entry;
}

std::vector<CupsDestination> cupsDestinations() {
  std::vector<CupsDestination> result;
  http_t* http = connectToServer();
  if (http == nullptr) return result;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(http, &dests);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance != nullptr) continue;
    result.push_back({dests[i].name, optionOf(&dests[i], "printer-make-and-model"),
                      optionOf(&dests[i], "device-uri"), dests[i].is_default != 0});
  }
  cupsFreeDests(count, dests);
  httpClose(http);
  return result;
}

}  // namespace tavox
