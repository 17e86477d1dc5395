// Helpers of the front-end tests: recorded message boxes, a bound log, and
// a spooler that records what the job does with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/message_box.h"
#include "frontend/message_log.h"
#include "frontend/print_job.h"
#include "frontend/texts.h"

namespace tavox::test {

// Records every message box while it lives.
class BoxRecorder {
 public:
  BoxRecorder() {
    previous_ = setMessageBoxFunction([this](const MessageBoxRequest& box) { boxes.push_back(box); });
  }
  ~BoxRecorder() { setMessageBoxFunction(previous_); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const auto& box : boxes) result.push_back(box.text);
    return result;
  }
  std::vector<MessageBoxRequest> boxes;

 private:
  MessageBoxFunction previous_;
};

// The process's log bound to a string list while it lives, with the caption
// set as the dialog sets it.
class BoundLog {
 public:
  explicit BoundLog(std::size_t refuseBeyond = static_cast<std::size_t>(-1)) : view(refuseBeyond) {
    setCaption(texts::productName, texts::productVersion);
    messageLog().reset();
    bindLog(&view);
  }
  ~BoundLog() {
    bindLog(nullptr);
    messageLog().reset();
  }
  BoundLog(const BoundLog&) = delete;
  BoundLog& operator=(const BoundLog&) = delete;
  std::vector<std::string> lines() const { return {view.lines.begin(), view.lines.end()}; }
  StringLogView view;
};

// A spooler that records its calls, takes the bytes, and fails where told.
class RecordingSpooler : public Spooler {
 public:
  bool openPrinter(const std::string& device) override {
    calls.push_back("open " + device);
    if (onOpen) onOpen();
    if (failOpen) error = openError;
    return !failOpen;
  }
  bool startDocument(const std::string& name, const std::string& port) override {
    calls.push_back("start " + name + " | " + port);
    documentName = name;
    if (failStart) error = startError;
    return !failStart;
  }
  void write(const char* data, std::size_t size) override {
    if (onWrite) onWrite();
    ++writes;
    bytes.append(data, size);
  }
  void endDocument() override { calls.push_back("end"); }
  void closePrinter() override { calls.push_back("close"); }
  long lastError() const override { return error; }
  std::string errorText(long code) const override { return "text for " + std::to_string(code); }
  bool takesRawDocuments() const override { return raw; }
  void setDocumentFormat(DocumentFormat f) override { format = f; }
  void watchCancel(const std::atomic<bool>* flag) override { cancel = flag; }
  // An empty document is cancelled; otherwise the outcome the test set.
  SpoolerOutcome outcome() const override {
    if (cancel != nullptr && cancel->load()) return {SpoolerOutcome::Kind::cancelled, ""};
    if (bytes.empty()) return {SpoolerOutcome::Kind::empty, ""};
    return outcomeAfterEnd;
  }

  std::function<void()> onOpen, onWrite;  // what happens meanwhile (a cancel, say)
  bool raw = true;
  DocumentFormat format = DocumentFormat::raw;
  const std::atomic<bool>* cancel = nullptr;
  SpoolerOutcome outcomeAfterEnd;

  bool failOpen = false;
  bool failStart = false;
  long openError = 1801;
  long startError = 1804;
  long error = 0;
  std::vector<std::string> calls;
  std::string documentName;
  std::string bytes;
  int writes = 0;
};

}  // namespace tavox::test
