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

#include "base/unique_fd.h"
#include "base/utf8_cut.h"
#include "frontend/spool/job_fate.h"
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
    case DocumentFormat::pdf: return CUPS_FORMAT_PDF;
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
    const bool same = fd >= 0 && socket_ && ::fstat(fd, &info) == 0 && info.st_ino == inode_;
    if (same) return;
    std::lock_guard<std::mutex> lock(mutex_);
    socket_.reset(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
    inode_ = socket_ && ::fstat(socket_.get(), &info) == 0 ? info.st_ino : 0;
    if (socket_) cut_ = false;
  }
  // Whether it cut the connection: then it is not used again.
  bool cut() const { return cut_.load(); }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, milliseconds(50));
      if (flag_->load() && socket_ && !cut_.load()) {
        ::shutdown(socket_.get(), SHUT_RDWR);
        cut_ = true;
      }
    }
  }

  const std::atomic<bool>* flag_;
  std::mutex mutex_;
  std::condition_variable wake_;
  UniqueFd socket_;  // the duplicate
  ino_t inode_ = 0;
  bool stop_ = false;
  std::atomic<bool> cut_{false};
  std::thread thread_;
};

}  // namespace

// What the spooler keeps of the last job it opened, for a caller that
// reports it.
struct CupsSpooler::Record {
  mutable std::mutex mutex;
  int jobId = 0;
  std::size_t bytes = 0;
  SpoolerOutcome outcome{SpoolerOutcome::Kind::failed, ""};
};

// One exchange with the server about one destination: a queue's kind, or
// a job from its creation to its end.
struct CupsSpooler::State {
  State(CupsSpoolerOptions options, const std::atomic<bool>* cancel)
      : options(options), cancel(cancel), watch(std::make_unique<CancelWatch>(cancel)) {}
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  CupsSpoolerOptions options;
  const std::atomic<bool>* cancel = nullptr;
  std::unique_ptr<CancelWatch> watch;
  std::shared_ptr<Record> record;  // null for a query

  http_t* http = nullptr;
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  std::string queue;
  std::string documentName;
  DocumentFormat format = DocumentFormat::raw;

  int jobId = 0;
  bool jobOpen = false;
  bool documentStarted = false;
  std::size_t bytes = 0;

  SpoolFailure openFailure;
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
  bool openPrinter(const std::string& device);
  bool createJob(const SpoolRequest& request);
  bool offers(const std::vector<JobAttribute>& attributes);
  std::string defaultMedia();
  bool write(const char* data, std::size_t size);
  bool startData();
  void finish();
  void follow();
  bool queryJob(JobState& job);
  void queryPrinter(JobState& job);
  void cancelOnServer();
  void giveUp();
  void closePrinter();
  void report();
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
  using Reason = SpoolFailure::Reason;
  openFailure.code = code;
  openFailure.words = std::move(words);
  openFailure.server = cupsServerLabel();
  if (timedOut) openFailure.reason = Reason::serverSilent;
  else if (code == IPP_STATUS_ERROR_NOT_FOUND) openFailure.reason = Reason::noSuchQueue;
  else if (code == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) openFailure.reason = Reason::notAccepting;
}

// A failed exchange after the start: the words kept, writes stopped.
void CupsSpooler::State::noteFailure() {
  if (failure.empty()) failure = failureWords();
  writesFailed = true;
  spoiled = true;
}

CupsSpooler::State::~State() {
  // A job given up without its end is not printed in part.
  giveUp();
  closePrinter();
}

bool CupsSpooler::State::openPrinter(const std::string& device) {
  State& s = *this;
  if (!s.connect(s.options.bound)) {
    if (s.timedOut || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
      s.fail(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
             s.timedOut ? "the print server at " + cupsServerLabel() + " is not answering" : "Host is down");
    else
      s.fail(cupsLastError(), cupsLastErrorString());
    // Nothing took the connection: no server there.
    if (!s.timedOut) s.openFailure.reason = SpoolFailure::Reason::serverUnreachable;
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
  s.queue = device;
  return true;
}

// The queue's default paper: the user's or the queue's default media, else
// the printer's; "" when the server does not say (or does not answer).
std::string CupsSpooler::State::defaultMedia() {
  beginExchange();
  info = cupsCopyDestInfo(http, dest);
  if (info == nullptr) return "";
  cups_size_t size{};
  beginExchange();
  if (cupsGetDestMediaDefault(http, dest, info, 0, &size)) return size.media;
  return "";
}

bool CupsSpooler::State::createJob(const SpoolRequest& request) {
  beginExchange();
  info = cupsCopyDestInfo(http, dest);
  if (info == nullptr) {
    fail(timedOut ? IPP_STATUS_ERROR_SERVICE_UNAVAILABLE : cupsLastError(), failureWords());
    return false;
  }
  openFailure.stage = SpoolFailure::Stage::document;
  format = request.format;
  int job = 0;
  const std::string title = ippName(request.title);
  if (!offers(request.attributes)) return false;
  int optionCount = 0;
  cups_option_t* options = nullptr;
  for (const JobAttribute& attribute : request.attributes)
    optionCount = cupsAddOption(attribute.name.c_str(), attribute.value.c_str(), optionCount, &options);
  beginExchange();
  ipp_status_t status = cupsCreateDestJob(http, dest, info, &job, title.c_str(), optionCount, options);
  cupsFreeOptions(optionCount, options);
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0) {
    long code = status > IPP_STATUS_OK_EVENTS_COMPLETE ? status : cupsLastError();
    if (timedOut || cancelled()) code = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    fail(code, failureWords());
    return false;
  }
  jobId = job;
  documentName = title;
  jobOpen = true;
  report();
  return true;
}

// Whether the queue offers every attribute of the job, asked before the job
// is made; the first it does not offer is the failure, with what the queue
// offers instead.
bool CupsSpooler::State::offers(const std::vector<JobAttribute>& attributes) {
  for (const JobAttribute& attribute : attributes) {
    if (cupsCheckDestSupported(http, dest, info, attribute.name.c_str(), attribute.value.c_str())) continue;
    fail(IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES,
         "The printer does not support " + attribute.name + "=" + attribute.value + ".");
    openFailure.reason = SpoolFailure::Reason::notOffered;
    openFailure.unoffered = attribute;
    if (ipp_attribute_t* supported = cupsFindDestSupported(http, dest, info, attribute.name.c_str())) {
      char offered[1024];
      ippAttributeString(supported, offered, sizeof offered);
      openFailure.offered = offered;
    }
    return false;
  }
  return true;
}

// The document is started with its first bytes: CUPS takes no empty
// document, and a job that gets none is cancelled when it ends.
bool CupsSpooler::State::startData() {
  if (documentStarted) return true;
  beginExchange();
  http_status_t started =
      cupsStartDestDocument(http, dest, info, jobId, documentName.c_str(), formatName(format), 0, nullptr, 1);
  if (started != HTTP_STATUS_CONTINUE) {
    noteFailure();
    return false;
  }
  documentStarted = true;
  return true;
}

bool CupsSpooler::State::write(const char* data, std::size_t size) {
  if (!jobOpen || writesFailed) return false;
  if (size == 0 || cancelRequested()) return true;
  if (!startData()) return false;
  beginExchange();
  if (cupsWriteRequestData(http, data, size) != HTTP_STATUS_CONTINUE) {
    noteFailure();
    return false;
  }
  bytes += size;
  report();
  return true;
}

void CupsSpooler::State::finish() {
  using Kind = SpoolerOutcome::Kind;
  if (cancelRequested()) {
    cancelOnServer();
    outcome = {Kind::cancelled, "the job was cancelled"};
    return;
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

// A job given up: cancelled on the server, never printed in part.
void CupsSpooler::State::giveUp() {
  if (!jobOpen) return;
  jobOpen = false;
  cancelOnServer();
  outcome = {SpoolerOutcome::Kind::cancelled, "the job was cancelled"};
  report();
}

void CupsSpooler::State::closePrinter() {
  if (info != nullptr) cupsFreeDestInfo(info);
  if (dest != nullptr) cupsFreeDests(1, dest);
  disconnect();
  info = nullptr;
  dest = nullptr;
  jobOpen = false;
  documentStarted = false;
}

void CupsSpooler::State::report() {
  if (!record) return;
  std::lock_guard<std::mutex> lock(record->mutex);
  record->jobId = jobId;
  record->bytes = bytes;
  record->outcome = outcome;
}

namespace {

class CupsJob : public SpoolJob {
 public:
  explicit CupsJob(std::unique_ptr<CupsSpooler::State> state) : state_(std::move(state)) {}
  bool write(const char* data, std::size_t size) override { return state_->write(data, size); }
  SpoolerOutcome finish() override {
    CupsSpooler::State& s = *state_;
    if (!s.jobOpen) return s.outcome;
    s.jobOpen = false;
    s.finish();
    s.documentStarted = false;
    s.closePrinter();
    if (s.outcome.kind == SpoolerOutcome::Kind::delivered || s.outcome.kind == SpoolerOutcome::Kind::queued)
      s.outcome.jobId = s.jobId;
    s.report();
    return s.outcome;
  }
  void cancel() override { state_->giveUp(); }

 private:
  std::unique_ptr<CupsSpooler::State> state_;
};

}  // namespace

CupsSpooler::CupsSpooler(CupsSpoolerOptions options) : options_(options), last_(std::make_shared<Record>()) {}

CupsSpooler::~CupsSpooler() = default;

Spooler::KindAnswer CupsSpooler::queueKind(const std::string& destination, const std::atomic<bool>* cancel) {
  State state(options_, cancel);
  if (!state.openPrinter(destination)) return {std::nullopt, state.openFailure};
  const bool raw = optionOf(state.dest, "printer-make-and-model") == kRawMakeAndModel;
  if (raw) return {QueueKind::raw, {}, ""};
  return {QueueKind::filtered, {}, state.defaultMedia()};
}

Spooler::Opened CupsSpooler::open(const std::string& destination, const SpoolRequest& request) {
  auto state = std::make_unique<State>(options_, request.cancel);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = std::make_shared<Record>();
    state->record = last_;
  }
  if (!state->openPrinter(destination) || !state->createJob(request)) return {nullptr, state->openFailure};
  return {std::make_unique<CupsJob>(std::move(state)), {}};
}

std::shared_ptr<CupsSpooler::Record> CupsSpooler::last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

int CupsSpooler::jobId() const {
  auto record = last();
  std::lock_guard<std::mutex> lock(record->mutex);
  return record->jobId;
}
std::size_t CupsSpooler::bytesWritten() const {
  auto record = last();
  std::lock_guard<std::mutex> lock(record->mutex);
  return record->bytes;
}
SpoolerOutcome CupsSpooler::outcome() const {
  auto record = last();
  std::lock_guard<std::mutex> lock(record->mutex);
  return record->outcome;
}
bool CupsSpooler::finished() const {
  const SpoolerOutcome::Kind kind = outcome().kind;
  return kind == SpoolerOutcome::Kind::delivered || kind == SpoolerOutcome::Kind::empty;
}
std::string CupsSpooler::finishError() const { return outcome().words; }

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

// The printer's state as the destination's options carry it.
std::string stateWords(cups_dest_t* dest) {
  if (optionOf(dest, "printer-is-accepting-jobs") == "false") return "not accepting jobs";
  const std::string state = optionOf(dest, "printer-state");
  if (state == "3") return "ready";
  if (state == "4") return "printing";
  if (state == "5") return "stopped";
  return "";
}

// The values of a -supported attribute as IPP writes them; a range of
// pages per sheet as the counts tavox offers within it.
std::vector<std::string> keywordsOf(ipp_attribute_t* attribute) {
  std::vector<std::string> values;
  for (int i = 0; attribute != nullptr && i < ippGetCount(attribute); ++i) {
    if (ippGetValueTag(attribute) == IPP_TAG_INTEGER) {
      values.push_back(std::to_string(ippGetInteger(attribute, i)));
    } else if (ippGetValueTag(attribute) == IPP_TAG_RANGE) {
      int upper = 0;
      const int lower = ippGetRange(attribute, i, &upper);
      for (int n : {1, 2, 4, 6, 9, 16})
        if (n >= lower && n <= upper) values.push_back(std::to_string(n));
    } else if (const char* text = ippGetString(attribute, i, nullptr)) {
      values.push_back(text);
    }
  }
  return values;
}

}  // namespace

QueueOffers cupsQueueOffers(const std::string& queue, milliseconds bound) {
  QueueOffers offers;
  BoundedLook look(bound, nullptr, nullptr);
  if (look.http == nullptr) return offers;
  cups_dest_t* dest = cupsGetNamedDest(look.http, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (dest == nullptr) return offers;
  if (cups_dinfo_t* info = cupsCopyDestInfo(look.http, dest)) {
    auto supported = [&](const char* name) { return cupsFindDestSupported(look.http, dest, info, name); };
    if (ipp_attribute_t* copies = supported("copies"); copies != nullptr && ippGetValueTag(copies) == IPP_TAG_RANGE)
      ippGetRange(copies, 0, &offers.maxCopies);
    offers.sides = keywordsOf(supported("sides"));
    offers.numberUp = keywordsOf(supported("number-up"));
    offers.media = keywordsOf(supported("media"));
    ipp_attribute_t* ranges = supported("page-ranges");
    offers.pageRanges = ranges != nullptr && ippGetBoolean(ranges, 0);
    const std::vector<std::string> handling = keywordsOf(supported("multiple-document-handling"));
    auto has = [&](const char* value) { return std::find(handling.begin(), handling.end(), value) != handling.end(); };
    offers.collation =
        has("separate-documents-collated-copies") && has("separate-documents-uncollated-copies");
    cups_size_t size{};
    if (cupsGetDestMediaDefault(look.http, dest, info, 0, &size)) offers.defaultMedia = size.media;
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return offers;
}

PrinterDestination cupsDefaultDestination(milliseconds bound, bool* silent, const std::atomic<bool>* cancel) {
  BoundedLook look(bound, silent, cancel);
  if (look.http == nullptr) return {};
  cups_dest_t* dest = cupsGetNamedDest(look.http, nullptr, nullptr);
  if (dest == nullptr) return {};
  PrinterDestination printer{dest->name, optionOf(dest, "printer-make-and-model"), optionOf(dest, "device-uri")};
  cupsFreeDests(1, dest);
  return printer;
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
                      optionOf(&dests[i], "device-uri"), dests[i].is_default != 0, stateWords(&dests[i])});
  }
  cupsFreeDests(count, dests);
  return result;
}

}  // namespace tavox
