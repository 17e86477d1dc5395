// judgeJob: what a job's state on the spooler says about its document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/spool/job_fate.h"

namespace tavox {
namespace {

// The words are built in order: job and queue, the state, the job's message, then its reasons in
// brackets. Without a message the reasons stand alone, and the reason "none" is left out.
TEST(JobFate, Table) {
  using Kind = JobFate::Kind;
  // A JobState is filled in this order: the job's state number, its reasons, its message, the
  // printer's state number and the printer's message.
  struct Case {
    JobState job;
    Kind kind;
    std::string words;
  };
  // State 9, completed, is not enough to count as printed: "processing-to-stop-point" passes with
  // an empty message but fails with one. States 7 and 8 fail, and 3 to 6 are still waiting. The
  // printer's state adds words only when it is 5, stopped, and the job is waiting; its message
  // then follows in brackets if there is one. With printer state 3 the message "idle" is not
  // shown.
  const std::vector<Case> cases = {
      {{9, {"job-completed-successfully"}, "", 0, ""}, Kind::printed, ""},
      {{9, {"processing-to-stop-point"}, "", 0, ""}, Kind::printed, ""},
      // CUPS's IPP backend marks a job the printer would not take completed.
      {{9, {"processing-to-stop-point"}, "Unable to add document to print job.", 0, ""},
       Kind::failed,
       "job 7 on q completed without printing: Unable to add document to print job. (processing-to-stop-point)"},
      {{9, {"document-unprintable-error"}, "", 0, ""}, Kind::failed,
       "job 7 on q completed without printing: document-unprintable-error"},
      {{9, {"job-completed-with-errors"}, "Filter failed", 0, ""}, Kind::failed,
       "job 7 on q completed without printing: Filter failed (job-completed-with-errors)"},
      {{8, {"aborted-by-system"}, "Filter failed", 0, ""}, Kind::failed, "job 7 on q was aborted: Filter failed (aborted-by-system)"},
      {{7, {"job-canceled-by-user"}, "", 0, ""}, Kind::failed, "job 7 on q was canceled: job-canceled-by-user"},
      {{3, {"none"}, "", 0, ""}, Kind::waiting, "job 7 on q is still pending, not printed yet"},
      {{5, {"job-printing"}, "Sending data to printer.", 0, ""}, Kind::waiting,
       "job 7 on q is still processing, not printed yet: Sending data to printer. (job-printing)"},
      {{6, {"printer-stopped"}, "", 0, ""}, Kind::waiting, "job 7 on q is still stopped, not printed yet: printer-stopped"},
      {{4, {"job-hold-until-specified"}, "", 0, ""}, Kind::waiting,
       "job 7 on q is still held, not printed yet: job-hold-until-specified"},
      // A stopped queue: the printer's state says why.
      {{3, {"none"}, "", 5, "Paused"}, Kind::waiting,
       "job 7 on q is still pending, not printed yet: the printer is stopped (Paused)"},
      {{5, {"job-printing"}, "Connecting.", 5, ""}, Kind::waiting,
       "job 7 on q is still processing, not printed yet: Connecting. (job-printing); the printer is stopped"},
      {{3, {"none"}, "", 3, "idle"}, Kind::waiting, "job 7 on q is still pending, not printed yet"},
      // A stopped printer does not make a completed job less printed.
      {{9, {"job-completed-successfully"}, "", 5, "Paused"}, Kind::printed, ""},
  };
  for (const Case& c : cases) {
    // The queue name and job number given here are the "q" and 7 in the expected words.
    JobFate fate = judgeJob(c.job, "q", 7);
    EXPECT_EQ(fate.kind, c.kind) << c.words;
    // The whole text is compared, so a change to its punctuation or order fails here; a printed
    // job must leave it empty.
    EXPECT_EQ(fate.words, c.words);
  }
}

}  // namespace
}  // namespace tavox
