#include "frontend/spool/cups_spooler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/utf8_cut.h"
#include "frontend/spool/job_fate.h"
#include "frontend/spool/pdf_document.h"
#include "frontend/spool/server_reach.h"

namespace tavox {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What CUPS calls a queue without a driver, whose jobs reach the printer
// unfiltered.
constexpr const char* kRawMakeAndModel = "Local Raw Printer";
// After a server failed to answer, a cancel is tried for this long at most.
constexpr milliseconds kCancelAfterFailure{2000};
constexpr std::size_t kSendChunk = 1 << 16;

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

const char* formatName(DocumentFormat format) {
  switch (format) {
    case DocumentFormat::raw: return CUPS_FORMAT_RAW;
    case DocumentFormat::renderedPdf: return CUPS_FORMAT_PDF;
    case DocumentFormat::postscript: return CUPS_FORMAT_POSTSCRIPT;
  }
  return CUPS_FORMAT_RAW;
}

// One small request that any cupsd answers. libcups's destination calls
// fall back on connections of their own, without a bound, when the server
// does not answer; this one asks on the bounded connection first.
bool serverAnswers(http_t* http) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (response == nullptr) return false;
  ippDelete(response);
  return true;
}

http_t* connectToServer(milliseconds bound) {
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                      static_cast<int>(bound.count()), nullptr);
}

// How long libcups waits on the connection before it asks the callback
// whether to go on. It must be the whole time the server is given: libcups
// also takes it as a hard limit (callback unasked) for the body of a
// response, and a busy cupsd sends the body a moment after the header. With
// a short wait a response that was on its way was dropped as an "Invalid
// argument".
void setWait(http_t* http, milliseconds wait, http_timeout_cb_t callback, void* data) {
  httpSetTimeout(http, std::max<double>(0.01, static_cast<double>(wait.count()) / 1000.0), callback, data);
}

// Cuts a connection short once a cancel flag is set: libcups looks at its
// callback only after a whole wait (see setWait), so a cancel would
// otherwise wait as long. A thread of its own looks at the flag and shuts
// the socket down, through a duplicate of its descriptor, so that it never
// touches a descriptor that libcups has closed and that something else got.
class CancelWatch {
 public:
  explicit CancelWatch(const std::atomic<bool>* flag) : flag_(flag) {
    if (flag_ != nullptr) thread_ = std::thread([this] { run(); });
  }
  ~CancelWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
  }
  CancelWatch(const CancelWatch&) = delete;
  CancelWatch& operator=(const CancelWatch&) = delete;

  // The connection to cut (null: none, and the duplicate let go, so that
  // a closed connection is not held open); called before each exchange, as
  // libcups may have opened a new socket for the connection meanwhile. A
  // new socket is not cut yet.
  void follow(http_t* http) {
    if (flag_ == nullptr) return;
    const int fd = http != nullptr ? httpGetFd(http) : -1;
    struct stat info {};
    const bool same = fd >= 0 && socket_ >= 0 && ::fstat(fd, &info) == 0 && info.st_ino == inode_;
    if (same) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ >= 0) ::close(socket_);
    socket_ = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    inode_ = socket_ >= 0 && ::fstat(socket_, &info) == 0 ? info.st_ino : 0;
    if (socket_ >= 0) cut_ = false;
  }
  // Whether it cut the connection: then it is not used again.
  bool cut() const { return cut_.load(); }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, milliseconds(50));
      if (flag_->load() && socket_ >= 0 && !cut_.load()) {
        ::shutdown(socket_, SHUT_RDWR);
        cut_ = true;
      }
    }
  }

  const std::atomic<bool>* flag_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int socket_ = -1;  // the duplicate
  ino_t inode_ = 0;
  bool stop_ = false;
  std::atomic<bool> cut_{false};
  std::thread thread_;
};

}  // namespace

struct CupsSpooler::State {
  CupsSpoolerOptions options;
  const std::atomic<bool>* cancel = nullptr;
  std::unique_ptr<CancelWatch> watch;

  http_t* http = nullptr;
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  std::string queue;
  std::string documentName;
  bool raw = true;
  DocumentFormat format = DocumentFormat::raw;
  std::unique_ptr<PdfDocument> pdf;

  int jobId = 0;
  bool jobOpen = false;
  bool documentStarted = false;
  std::size_t bytes = 0;

  long errorCode = 0;
  std::string errorString;
  bool writesFailed = false;  // a write did not reach the spooler: the rest are dropped
  bool spoiled = false;       // an exchange broke off: the connection is not used again
  std::string failure;        // the words of the first failure after the start
  SpoolerOutcome outcome;

  // The exchange under way: its deadline, and why it was given up.
  Clock::time_point deadline;
  bool timedOut = false;
  bool cancelSeen = false;
  bool ignoreCancel = false;  // while the job itself is being cancelled

  bool cancelRequested() const { return !ignoreCancel && cancel != nullptr && cancel->load(); }
  // Whether the exchange under way was given up for a cancel: seen by the
  // callback, or the connection cut by the watch.
  bool cancelled() const { return cancelSeen || cancelRequested(); }
  void beginExchange(milliseconds bound);
  void beginExchange() { beginExchange(options.bound); }

  bool connect(milliseconds bound);
  void disconnect();
  // Words for a failed exchange: the server not answering, the connection
  // lost, or the spooler's own answer.
  std::string failureWords();
  void fail(long code, std::string words);
  void noteFailure();
  bool startData();
  bool sendPdf();
  void finish();
  void follow();
  bool queryJob(JobState& job);
  void queryPrinter(JobState& job);
  void cancelOnServer();
};

namespace {

// libcups asks after each tenth of a second without progress whether to
// keep waiting.
int keepWaiting(http_t* http, void* data) {
  auto* state = static_cast<CupsSpooler::State*>(data);
  if (state->cancelRequested()) {
    state->cancelSeen = true;
    return 0;
  }
  const Clock::time_point now = Clock::now();
  if (now >= state->deadline) {
    state->timedOut = true;
    return 0;
  }
  // The next wait ends at the deadline.
  setWait(http, std::chrono::ceil<milliseconds>(state->deadline - now), keepWaiting, data);
  return 1;
}

}  // namespace

void CupsSpooler::State::beginExchange(milliseconds bound) {
  deadline = Clock::now() + bound;
  timedOut = cancelSeen = false;
  if (http == nullptr) return;
  setWait(http, bound, keepWaiting, this);
  if (watch && !ignoreCancel) watch->follow(http);
}

bool CupsSpooler::State::connect(milliseconds bound) {
  beginExchange(bound);
  http = connectToServer(bound);
  if (http == nullptr) return false;
  beginExchange(bound);
  spoiled = false;
  return true;
}

void CupsSpooler::State::disconnect() {
  if (watch) watch->follow(nullptr);
  if (http != nullptr) httpClose(http);
  http = nullptr;
}

std::string CupsSpooler::State::failureWords() {
  const std::string server = cupsServerLabel();
  if (timedOut) return "the print server at " + server + " is not answering";
  if (cancelled()) return "the job was cancelled";
  const int error = http != nullptr ? httpError(http) : 0;
  // A call that broke off without an answer from the server lost its
  // connection: libcups then holds a success still, or an internal error or
  // an unavailable service of its own making.
  const ipp_status_t last = cupsLastError();
  if (error != 0 || last <= IPP_STATUS_OK_EVENTS_COMPLETE || last == IPP_STATUS_ERROR_INTERNAL ||
      last == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
    std::string words = "the connection to the print server at " + server + " was lost";
    if (error != 0) words += std::string(" (") + std::strerror(error) + ")";
    return words;
  }
  const char* text = cupsLastErrorString();
  return text != nullptr && *text != '\0' ? text : ippErrorString(cupsLastError());
}

void CupsSpooler::State::fail(long code, std::string words) {
  errorCode = code;
  errorString = std::move(words);
}

// A failed exchange after the start: the words kept, writes stopped.
void CupsSpooler::State::noteFailure() {
  if (failure.empty()) failure = failureWords();
  writesFailed = true;
  spoiled = true;
}

CupsSpooler::CupsSpooler(CupsSpoolerOptions options) : state_(std::make_unique<State>()) {
  state_->options = options;
}

CupsSpooler::~CupsSpooler() {
  if (state_->jobOpen) {
    // A job given up without its end is not printed in part.
    state_->jobOpen = false;
    state_->cancelOnServer();
  }
  closePrinter();
}

void CupsSpooler::watchCancel(const std::atomic<bool>* cancel) {
  if (cancel == state_->cancel) return;
  state_->cancel = cancel;
  state_->watch = std::make_unique<CancelWatch>(cancel);
}

bool CupsSpooler::openPrinter(const std::string& device) {
  closePrinter();
  State& s = *state_;
  s.jobId = 0;
  s.bytes = 0;
  s.writesFailed = s.spoiled = false;
  s.failure.clear();
  s.outcome = {};
  s.raw = true;
  s.format = DocumentFormat::raw;
  if (!s.connect(s.options.bound)) {
    if (s.timedOut || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
      s.fail(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
             s.timedOut ? "the print server at " + cupsServerLabel() + " is not answering" : "Host is down");
    else
      s.fail(cupsLastError(), cupsLastErrorString());
    return false;
  }
  s.beginExchange();
  if (!serverAnswers(s.http) && (s.timedOut || s.cancelled())) {
    s.fail(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, s.failureWords());
    closePrinter();
    return false;
  }
  // An empty name would select the default destination; the spooler knows
  // no printer of that name.
  if (!device.empty()) {
    s.beginExchange();
    s.dest = cupsGetNamedDest(s.http, device.c_str(), nullptr);
  }
  if (s.dest == nullptr) {
    if (s.timedOut || s.cancelled())
      s.fail(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, s.failureWords());
    else if (device.empty() || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
      s.fail(IPP_STATUS_ERROR_NOT_FOUND, "The printer or class does not exist.");
    else
      s.fail(cupsLastError(), s.failureWords());
    closePrinter();
    return false;
  }
  s.beginExchange();
  s.info = cupsCopyDestInfo(s.http, s.dest);
  if (s.info == nullptr) {
    s.fail(s.timedOut ? IPP_STATUS_ERROR_SERVICE_UNAVAILABLE : cupsLastError(), s.failureWords());
    closePrinter();
    return false;
  }
  s.queue = device;
  s.raw = optionOf(s.dest, "printer-make-and-model") == kRawMakeAndModel;
  return true;
}

bool CupsSpooler::startDocument(const std::string& documentName, const std::string& /*port*/) {
  State& s = *state_;
  if (s.http == nullptr) {
    s.fail(IPP_STATUS_ERROR_INTERNAL, "The printer is not open.");
    return false;
  }
  // The output target of a CUPS queue is its own device; the port is only
  // shown (label, failure message).
  int job = 0;
  const std::string title = ippName(documentName);
  // The rendered pages are A4, as the document asks of a PostScript
  // printer; a driverless printer would pick its own default paper.
  int optionCount = 0;
  cups_option_t* options = nullptr;
  if (s.format == DocumentFormat::renderedPdf) optionCount = cupsAddOption("media", "iso_a4_210x297mm", 0, &options);
  s.beginExchange();
  ipp_status_t status = cupsCreateDestJob(s.http, s.dest, s.info, &job, title.c_str(), optionCount, options);
  cupsFreeOptions(optionCount, options);
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0) {
    long code = status > IPP_STATUS_OK_EVENTS_COMPLETE ? status : cupsLastError();
    if (s.timedOut || s.cancelled()) code = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    s.fail(code, s.failureWords());
    return false;
  }
  s.jobId = job;
  s.documentName = title;
  s.jobOpen = true;
  return true;
}

bool CupsSpooler::takesRawDocuments() const { return state_->raw; }

void CupsSpooler::setDocumentFormat(DocumentFormat format) { state_->format = format; }

// The document is started with its first bytes: CUPS takes no empty
// document, and a job that gets none is cancelled when it ends.
bool CupsSpooler::State::startData() {
  if (documentStarted) return true;
  const char* type = format == DocumentFormat::renderedPdf ? CUPS_FORMAT_PDF : formatName(format);
  beginExchange();
  http_status_t started = cupsStartDestDocument(http, dest, info, jobId, documentName.c_str(), type, 0, nullptr, 1);
  if (started != HTTP_STATUS_CONTINUE) {
    noteFailure();
    return false;
  }
  documentStarted = true;
  return true;
}

void CupsSpooler::write(const char* data, std::size_t size) {
  State& s = *state_;
  if (!s.jobOpen || s.writesFailed || size == 0) return;
  if (s.cancelRequested()) return;
  if (s.format == DocumentFormat::renderedPdf) {
    std::string error;
    if (!s.pdf) s.pdf = PdfDocument::create(error);
    if (!s.pdf || !s.pdf->append(data, size, error)) {
      if (s.failure.empty()) s.failure = error;
      s.writesFailed = true;
      return;
    }
    s.bytes += size;
    return;
  }
  if (!s.startData()) return;
  s.beginExchange();
  if (cupsWriteRequestData(s.http, data, size) != HTTP_STATUS_CONTINUE) {
    s.noteFailure();
    return;
  }
  s.bytes += size;
}

bool CupsSpooler::writing() const { return !state_->writesFailed; }

// Renders the kept PostScript and sends the PDF in chunks.
bool CupsSpooler::State::sendPdf() {
  std::string error;
  if (!pdf->render(cancel, error)) {
    if (failure.empty()) failure = cancelRequested() ? "the job was cancelled" : error;
    return false;
  }
  int fd = ::open(pdf->pdfPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failure = "cannot read the rendered PDF: " + std::string(std::strerror(errno));
    return false;
  }
  std::unique_ptr<char[]> buffer(new char[kSendChunk]);
  bool ok = startData();
  while (ok && !cancelRequested()) {
    ssize_t n = ::read(fd, buffer.get(), kSendChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = "cannot read the rendered PDF: " + std::string(std::strerror(errno));
      ok = false;
    }
    if (n <= 0) break;
    beginExchange();
    if (cupsWriteRequestData(http, buffer.get(), static_cast<std::size_t>(n)) != HTTP_STATUS_CONTINUE) {
      noteFailure();
      ok = false;
    }
  }
  ::close(fd);
  pdf.reset();
  return ok && !cancelRequested();
}

void CupsSpooler::endDocument() {
  State& s = *state_;
  if (!s.jobOpen) return;
  s.jobOpen = false;
  s.finish();
  s.pdf.reset();
  s.documentStarted = false;
}

void CupsSpooler::State::finish() {
  using Kind = SpoolerOutcome::Kind;
  if (cancelRequested()) {
    cancelOnServer();
    outcome = {Kind::cancelled, "the job was cancelled"};
    return;
  }
  if (!writesFailed && format == DocumentFormat::renderedPdf && bytes > 0 && !sendPdf()) {
    writesFailed = true;
    if (cancelRequested()) {
      cancelOnServer();
      outcome = {Kind::cancelled, "the job was cancelled"};
      return;
    }
  }
  if (writesFailed) {
    // A document that did not arrive whole is not printed in part.
    cancelOnServer();
    outcome = {cancelled() ? Kind::cancelled : Kind::failed, failure};
    return;
  }
  if (!documentStarted) {
    cancelOnServer();
    outcome = {Kind::empty, ""};
    return;
  }
  beginExchange();
  ipp_status_t status = cupsFinishDestDocument(http, dest, info);
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
    noteFailure();
    cancelOnServer();
    outcome = {cancelled() ? Kind::cancelled : Kind::failed, failure};
    return;
  }
  if (!options.followJob) {
    outcome = {Kind::queued, "queued as job " + std::to_string(jobId) + " on " + queue};
    return;
  }
  follow();
}

// Follows the job for at most the bound: a job that the spooler or the
// printer refused, or that ended without its document, is a failure; one
// still on its way when the time is up (a stopped queue, a held job, a
// printer gone) is left to the spooler, queued, with its state in words.
void CupsSpooler::State::follow() {
  using Kind = SpoolerOutcome::Kind;
  const Clock::time_point until = Clock::now() + options.bound;
  milliseconds pause{20};
  for (;;) {
    JobState job;
    if (!queryJob(job)) {
      noteFailure();
      cancelOnServer();
      outcome = {cancelled() ? Kind::cancelled : Kind::failed, failure};
      return;
    }
    JobFate fate = judgeJob(job, queue, jobId);
    if (fate.kind == JobFate::Kind::printed) {
      outcome = {Kind::delivered, ""};
      return;
    }
    if (fate.kind == JobFate::Kind::failed) {
      outcome = {Kind::failed, fate.words};
      return;
    }
    for (auto end = Clock::now() + pause; Clock::now() < end && !cancelRequested();)
      std::this_thread::sleep_for(milliseconds(10));
    if (cancelRequested()) {
      cancelOnServer();
      outcome = {Kind::cancelled, "the job was cancelled"};
      return;
    }
    if (Clock::now() >= until) {
      queryPrinter(job);
      outcome = {Kind::queued, judgeJob(job, queue, jobId).words};
      return;
    }
    pause = std::min(pause * 2, milliseconds(250));
  }
}

bool CupsSpooler::State::queryJob(JobState& job) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = optionOf(dest, "printer-uri-supported");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  beginExchange();
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (response != nullptr) ippDelete(response);
    return false;
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) job.state = ippGetInteger(a, 0);
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
    for (int i = 0; i < ippGetCount(a); ++i) job.reasons.emplace_back(ippGetString(a, i, nullptr));
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
    job.message = ippGetString(a, 0, nullptr);
  ippDelete(response);
  return true;
}

// The queue's state, for the words of a job that waits: nothing when the
// server does not say.
void CupsSpooler::State::queryPrinter(JobState& job) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  const std::string uri = optionOf(dest, "printer-uri-supported");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"printer-state", "printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  beginExchange();
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (response == nullptr) return;
  if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
      job.printerState = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
      job.printerMessage = ippGetString(a, 0, nullptr);
  }
  ippDelete(response);
}

// Cancels the job where it was created: on the open connection when it is
// sound, else on a new one, for a short while only when the server has
// just failed to answer or the user cancelled.
void CupsSpooler::State::cancelOnServer() {
  if (jobId <= 0 || dest == nullptr) return;
  // A server that has just failed to answer, or that the user gave up on,
  // is given a short while only.
  const bool unanswered = timedOut || cancelled();
  ignoreCancel = true;
  if (watch) watch->follow(nullptr);  // the cancel itself is not cut short
  const milliseconds bound = unanswered ? std::min(options.bound, kCancelAfterFailure) : options.bound;
  if (spoiled || http == nullptr || (watch && watch->cut())) {
    disconnect();
    connect(bound);
  }
  if (http != nullptr) {
    // Cancel-Job itself, one request: cupsCancelDestJob asks for the
    // printer's attributes first, and a server that has stopped answering
    // would then never get the cancel, not even once it goes on.
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    const std::string uri = optionOf(dest, "printer-uri-supported");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    beginExchange(bound);
    ippDelete(cupsDoRequest(http, request, "/jobs/"));
  }
  ignoreCancel = false;
}

void CupsSpooler::closePrinter() {
  State& s = *state_;
  if (s.info != nullptr) cupsFreeDestInfo(s.info);
  if (s.dest != nullptr) cupsFreeDests(1, s.dest);
  s.disconnect();
  s.info = nullptr;
  s.dest = nullptr;
  s.jobOpen = false;
  s.documentStarted = false;
  s.pdf.reset();
}

long CupsSpooler::lastError() const { return state_->errorCode; }

std::string CupsSpooler::errorText(long code) const {
  if (code == state_->errorCode && !state_->errorString.empty()) return state_->errorString;
  return ippErrorString(static_cast<ipp_status_t>(code));
}

SpoolerOutcome CupsSpooler::outcome() const { return state_->outcome; }
int CupsSpooler::jobId() const { return state_->jobId; }
std::size_t CupsSpooler::bytesWritten() const { return state_->bytes; }
bool CupsSpooler::finished() const {
  return state_->outcome.kind == SpoolerOutcome::Kind::delivered ||
         state_->outcome.kind == SpoolerOutcome::Kind::empty;
}
std::string CupsSpooler::finishError() const { return state_->outcome.words; }

std::string cupsServerName() { return cupsServer(); }

std::string cupsServerLabel() { return cupsServerAddress(); }

namespace {

// A connection for one short look at the server, given up after `bound`
// or once `cancel` is set.
struct BoundedLook {
  BoundedLook(milliseconds bound, bool* silent, const std::atomic<bool>* cancel)
      : deadline(Clock::now() + bound), cancel(cancel), watch(cancel) {
    if (silent != nullptr) *silent = false;
    http = connectToServer(bound);
    if (http == nullptr) return;
    setWait(http, bound, giveUp, this);
    watch.follow(http);
    if (!serverAnswers(http)) {
      if (silent != nullptr) *silent = Clock::now() >= deadline;
      httpClose(http);
      http = nullptr;
    }
  }
  ~BoundedLook() {
    if (http != nullptr) httpClose(http);
  }
  static int giveUp(http_t* http, void* data) {
    auto* look = static_cast<BoundedLook*>(data);
    if (look->cancel != nullptr && look->cancel->load()) return 0;
    const Clock::time_point now = Clock::now();
    if (now >= look->deadline) return 0;
    setWait(http, std::chrono::ceil<milliseconds>(look->deadline - now), giveUp, data);
    return 1;
  }
  Clock::time_point deadline;
  const std::atomic<bool>* cancel;
  CancelWatch watch;
  http_t* http = nullptr;
};

}  // namespace

std::string cupsDefaultPrinterEntry(milliseconds bound, bool* silent, const std::atomic<bool>* cancel) {
  BoundedLook look(bound, silent, cancel);
  if (look.http == nullptr) return ",,,";
  cups_dest_t* dest = cupsGetNamedDest(look.http, nullptr, nullptr);
  std::string entry = ",,,";
  if (dest != nullptr) {
    entry = std::string(dest->name) + "," + optionOf(dest, "printer-make-and-model") + "," +
            optionOf(dest, "device-uri");
    cupsFreeDests(1, dest);
  }
  return entry;
}

std::vector<CupsDestination> cupsDestinations(milliseconds bound, bool* silent, const std::atomic<bool>* cancel) {
  std::vector<CupsDestination> result;
  BoundedLook look(bound, silent, cancel);
  if (look.http == nullptr) return result;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(look.http, &dests);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance != nullptr) continue;
    result.push_back({dests[i].name, optionOf(&dests[i], "printer-make-and-model"),
                      optionOf(&dests[i], "device-uri"), dests[i].is_default != 0});
  }
  cupsFreeDests(count, dests);
  return result;
}

}  // namespace tavox
