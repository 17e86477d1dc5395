#include "frontend/spool/job_fate.h"

#include <algorithm>
#include <string_view>

namespace tavox {

namespace {

// IPP job-state values.
constexpr int kPending = 3, kHeld = 4, kProcessing = 5, kStopped = 6, kCanceled = 7, kAborted = 8, kCompleted = 9;
// IPP printer-state: a stopped (paused) queue.
constexpr int kPrinterStopped = 5;

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A reason that says the document did not print: "document-unprintable-error"
// and its kin, and the summaries the spooler gives a job that ended badly.
bool isFailureReason(std::string_view reason) {
  return endsWith(reason, "-error") || reason == "job-completed-with-errors" || reason == "aborted-by-system" ||
         reason == "job-aborted-by-system" || reason == "unsupported-document-format" ||
         reason == "document-unprintable";
}

// CUPS's IPP backend ends a job whose document the printer would not take
// with this message and marks it completed all the same.
bool isFailureMessage(std::string_view message) {
  return message.rfind("Unable to add document", 0) == 0 || message.rfind("Unable to print", 0) == 0 ||
         message.rfind("Unsupported document-format", 0) == 0;
}

std::string stateName(int state) {
  switch (state) {
    case kPending: return "pending";
    case kHeld: return "held";
    case kProcessing: return "processing";
    case kStopped: return "stopped";
    case kCanceled: return "canceled";
    case kAborted: return "aborted";
    case kCompleted: return "completed";
    default: return "in state " + std::to_string(state);
  }
}

// The spooler's words: the printer's message, else the reasons.
std::string spoolerWords(const JobState& job) {
  std::string words = job.message;
  std::string reasons;
  for (const std::string& reason : job.reasons) {
    if (reason == "none") continue;
    if (!reasons.empty()) reasons += ", ";
    reasons += reason;
  }
  if (!reasons.empty()) words += (words.empty() ? "" : " (") + reasons + (words.empty() ? "" : ")");
  return words;
}

}  // namespace

JobFate judgeJob(const JobState& job, const std::string& queue, int id) {
  const std::string name = "job " + std::to_string(id) + " on " + queue;
  const std::string words = spoolerWords(job);
  const std::string said = words.empty() ? "" : ": " + words;
  const bool failureSaid = isFailureMessage(job.message) ||
                           std::any_of(job.reasons.begin(), job.reasons.end(),
                                       [](const std::string& r) { return isFailureReason(r); });
  switch (job.state) {
    case kCompleted:
      if (failureSaid) return {JobFate::Kind::failed, name + " completed without printing" + said};
      return {JobFate::Kind::printed, ""};
    case kCanceled:
    case kAborted:
      return {JobFate::Kind::failed, name + " was " + stateName(job.state) + said};
    default: {
      // A stopped queue keeps its jobs pending without a word of theirs.
      std::string why = words;
      if (job.printerState == kPrinterStopped) {
        if (!why.empty()) why += "; ";
        why += "the printer is stopped";
        if (!job.printerMessage.empty()) why += " (" + job.printerMessage + ")";
      }
      return {JobFate::Kind::waiting,
              name + " is still " + stateName(job.state) + ", not printed yet" + (why.empty() ? "" : ": " + why)};
    }
  }
}

}  // namespace tavox
