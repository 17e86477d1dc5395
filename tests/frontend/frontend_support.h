// Helpers of the front-end tests: recorded message boxes, a bound log, and
// a spooler that records what the job does with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/message_box.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/texts.h"

namespace tavox::test {

// A job's boxes, recorded; the cursor calls too.
class BoxRecorder : public JobUi {
 public:
  void show(const MessageBoxRequest& box) override { boxes.push_back(box); }
  void showWaitCursor() override { cursor.push_back("wait"); }
  void restoreCursor() override { cursor.push_back("restore"); }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const auto& box : boxes) result.push_back(box.text);
    return result;
  }
  std::vector<MessageBoxRequest> boxes;
  std::vector<std::string> cursor;
};

// A log bound to a string list.
class BoundLog {
 public:
  explicit BoundLog(std::size_t refuseBeyond = static_cast<std::size_t>(-1)) : view(refuseBeyond) {
    messages.bind(&view);
  }
  BoundLog(const BoundLog&) = delete;
  BoundLog& operator=(const BoundLog&) = delete;
  std::vector<std::string> lines() const { return {view.lines.begin(), view.lines.end()}; }
  StringLogView view;
  BoxRecorder unboundBoxes;  // where the log's messages go once unbound
  MessageLog messages{unboundBoxes};
};

// A spooler that records its calls, takes the bytes, and fails where told.
class RecordingSpooler : public Spooler {
 public:
  KindAnswer queueKind(const std::string& device, const std::atomic<bool>*) override {
    calls.push_back("kind " + device);
    if (onOpen) onOpen();
    if (failOpen) return {std::nullopt, openFailure()};
    return {raw ? QueueKind::raw : QueueKind::filtered, {}};
  }
  Opened open(const std::string& device, const SpoolRequest& request) override {
    calls.push_back("open " + device + " | " + request.title);
    if (onOpen) onOpen();
    if (failOpen) return {nullptr, openFailure()};
    documentName = request.title;
    format = request.format;
    a4Paper = request.a4Paper;
    cancel = request.cancel;
    if (!refusal.empty()) return {nullptr, {SpoolFailure::Stage::refused, 0, refusal}};
    if (failStart) return {nullptr, {SpoolFailure::Stage::document, startError, "text for " + std::to_string(startError)}};
    return {std::make_unique<Job>(*this), {}};
  }

  std::function<void()> onOpen, onWrite;  // what happens meanwhile (a cancel, say)
  bool raw = true;
  DocumentFormat format = DocumentFormat::raw;
  bool a4Paper = false;
  const std::atomic<bool>* cancel = nullptr;
  SpoolerOutcome outcomeAfterEnd;

  bool failOpen = false;
  bool failStart = false;
  std::string refusal;  // the printer refuses the document, in these words
  long openError = 1801;
  long startError = 1804;
  std::vector<std::string> calls;
  std::string documentName;
  std::string bytes;
  int writes = 0;

 private:
  SpoolFailure openFailure() const {
    return {SpoolFailure::Stage::printer, openError, "text for " + std::to_string(openError)};
  }
  class Job : public SpoolJob {
   public:
    explicit Job(RecordingSpooler& spooler) : spooler_(spooler) {}
    bool write(const char* data, std::size_t size) override {
      if (spooler_.onWrite) spooler_.onWrite();
      ++spooler_.writes;
      spooler_.bytes.append(data, size);
      return true;
    }
    // An empty document is cancelled; otherwise the outcome the test set.
    SpoolerOutcome finish() override {
      spooler_.calls.push_back("finish");
      if (spooler_.cancel != nullptr && spooler_.cancel->load()) return {SpoolerOutcome::Kind::cancelled, ""};
      if (spooler_.bytes.empty()) return {SpoolerOutcome::Kind::empty, ""};
      return spooler_.outcomeAfterEnd;
    }
    void cancel() override { spooler_.calls.push_back("cancel"); }

   private:
    RecordingSpooler& spooler_;
  };
};

}  // namespace tavox::test
