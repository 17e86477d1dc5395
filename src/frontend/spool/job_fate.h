// What a job's state on the spooler says about its document: whether it
// printed, failed, or is still on its way. Kept apart from libcups so that
// the rules can be read (and tested) as a table.
#pragma once

#include <string>
#include <vector>

namespace tavox {

// The job attributes that tell its fate.
struct JobState {
  int state = 0;                     // job-state: 3 pending ... 9 completed (IPP's numbers)
  std::vector<std::string> reasons;  // job-state-reasons
  std::string message;               // job-printer-state-message: the printer's or backend's words
  // The queue's printer-state (5 stopped; 0 when not asked) and
  // printer-state-message: why a job still waiting does not go on.
  int printerState = 0;
  std::string printerMessage;
};

struct JobFate {
  enum class Kind { waiting, printed, failed };
  Kind kind = Kind::waiting;
  std::string words;  // for a failure or a job still waiting, in the spooler's words where it has any
};

// Judges a job of `queue` with id `id` from its state.
JobFate judgeJob(const JobState& job, const std::string& queue, int id);

}  // namespace tavox
