// judgeJob: what a job's state on the spooler says about its document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/spool/job_fate.h"

namespace tavox {
namespace {

TEST(JobFate, Table) {
  using Kind = JobFate::Kind;
  struct Case {
    JobState job;
    Kind kind;
    std::string words;
  };
  const std::vector<Case> cases = {
      {{9, {"job-completed-successfully"}, ""}, Kind::printed, ""},
      {{9, {"processing-to-stop-point"}, ""}, Kind::printed, ""},
      // CUPS's IPP backend marks a job the printer would not take completed.
      {{9, {"processing-to-stop-point"}, "Unable to add document to print job."},
       Kind::failed,
       "job 7 on q completed without printing: Unable to add document to print job. (processing-to-stop-point)"},
      {{9, {"document-unprintable-error"}, ""}, Kind::failed,
       "job 7 on q completed without printing: document-unprintable-error"},
      {{9, {"job-completed-with-errors"}, "Filter failed"}, Kind::failed,
       "job 7 on q completed without printing: Filter failed (job-completed-with-errors)"},
      {{8, {"aborted-by-system"}, "Filter failed"}, Kind::failed, "job 7 on q was aborted: Filter failed (aborted-by-system)"},
      {{7, {"job-canceled-by-user"}, ""}, Kind::failed, "job 7 on q was canceled: job-canceled-by-user"},
      {{3, {"none"}, ""}, Kind::waiting, "job 7 on q is still pending, not printed yet"},
      {{5, {"job-printing"}, "Sending data to printer."}, Kind::waiting,
       "job 7 on q is still processing, not printed yet: Sending data to printer. (job-printing)"},
      {{6, {"printer-stopped"}, ""}, Kind::waiting, "job 7 on q is still stopped, not printed yet: printer-stopped"},
      {{4, {"job-hold-until-specified"}, ""}, Kind::waiting,
       "job 7 on q is still held, not printed yet: job-hold-until-specified"},
  };
  for (const Case& c : cases) {
    JobFate fate = judgeJob(c.job, "q", 7);
    EXPECT_EQ(fate.kind, c.kind) << c.words;
    EXPECT_EQ(fate.words, c.words);
  }
}

}  // namespace
}  // namespace tavox
