// The dialog's print job on its worker thread, against a spooler of the
// test's own: the job's lines, boxes and end reach the dialog's window as
// posted messages, in order, and Cancel ends a job in the middle of its
// document with the spooler's job cancelled and nothing reported printed.
#include "frontend/win32/worker_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace tavox::win32 {
namespace {

struct SpoolerRecord {
  std::atomic<bool> writing{false};   // the document is under way
  std::atomic<bool> finished{false};  // the job was ended as printed
  std::atomic<bool> cancelled{false};
  std::atomic<bool> failOpen{false};
};

// A raw queue whose first write waits until the job's cancel flag is set,
// when `waitForCancel`, so that a job can be cancelled mid-document.
class TestSpooler : public Spooler {
 public:
  TestSpooler(SpoolerRecord& record, bool waitForCancel) : record_(record), wait_(waitForCancel) {}
  KindAnswer queueKind(const std::string&, const std::atomic<bool>*) override { return {QueueKind::raw, {}}; }
  Opened open(const std::string&, const SpoolRequest& request) override {
    if (record_.failOpen) return {nullptr, SpoolFailure{SpoolFailure::Stage::printer, 1801, "The printer name is invalid."}};
    return {std::make_unique<Job>(record_, wait_ ? request.cancel : nullptr), {}};
  }

 private:
  class Job : public SpoolJob {
   public:
    Job(SpoolerRecord& record, const std::atomic<bool>* cancel) : record_(record), cancel_(cancel) {}
    bool write(const char*, std::size_t) override {
      record_.writing = true;
      for (int waited = 0; cancel_ != nullptr && !*cancel_ && waited < 20000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return true;
    }
    SpoolerOutcome finish() override {
      record_.finished = true;
      return {SpoolerOutcome::Kind::delivered, ""};
    }
    void cancel() override { record_.cancelled = true; }

   private:
    SpoolerRecord& record_;
    const std::atomic<bool>* cancel_;
  };
  SpoolerRecord& record_;
  bool wait_;
};

struct Posted {
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  bool ended = false;
  bool afterEnd = false;  // something came after the end
};

class WorkerJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    request_.fileText = "a.txt";
    request_.directory = dir_.path();
    dir_.write("a.txt", "hello\n");
  }
  void TearDown() override { DestroyWindow(window_); }

  // The messages of the job, up to its end (20 s at most), as the dialog
  // receives them.
  Posted collect() {
    Posted posted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      MSG message;
      if (!PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
        if (posted.ended) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (posted.ended) posted.afterEnd = true;
      if (message.message == kJobLineMessage) posted.lines.push_back(*takeLine(message.lParam));
      if (message.message == kJobBoxMessage) posted.boxes.push_back(takeBox(message.lParam)->text);
      if (message.message == kJobEndedMessage) posted.ended = true;
    }
    return posted;
  }

  HWND window_ = nullptr;
  test::TempDir dir_;
  PrintJobRequest request_;
  SpoolerRecord record_;
};

TEST_F(WorkerJobTest, PrintsBesideTheDialogAndSaysSoLast) {
  WorkerJob job(window_, std::make_unique<TestSpooler>(record_, false), request_, PrinterDestination{"laser", "", ""});
  const Posted posted = collect();
  ASSERT_TRUE(posted.ended);
  EXPECT_FALSE(posted.afterEnd);
  EXPECT_EQ(job.finish().status, JobStatus::printed);
  EXPECT_TRUE(record_.finished);
  ASSERT_FALSE(posted.lines.empty());
  EXPECT_EQ(posted.lines.front(), "tavox -c120 a.txt");
  EXPECT_TRUE(posted.boxes.empty());
}

TEST_F(WorkerJobTest, CancelEndsTheJobInTheMiddleWithNothingPrinted) {
  WorkerJob job(window_, std::make_unique<TestSpooler>(record_, true), request_, PrinterDestination{"laser", "", ""});
  for (int waited = 0; !record_.writing && waited < 20000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(record_.writing) << "the job never reached its document";
  job.cancel();
  const Posted posted = collect();
  ASSERT_TRUE(posted.ended);
  EXPECT_EQ(job.finish().status, JobStatus::cancelled);
  EXPECT_TRUE(record_.cancelled);
  EXPECT_FALSE(record_.finished);
}

TEST_F(WorkerJobTest, PrinterThatCannotBeOpenedIsSaidInBoxes) {
  record_.failOpen = true;
  WorkerJob job(window_, std::make_unique<TestSpooler>(record_, false), request_, PrinterDestination{"nowhere", "", ""});
  const Posted posted = collect();
  ASSERT_TRUE(posted.ended);
  EXPECT_EQ(job.finish().status, JobStatus::notOpened);
  EXPECT_EQ(posted.boxes, (std::vector<std::string>{"OpenPrinter for 'nowhere' failed: 1801", "The printer name is invalid."}));
}

}  // namespace
}  // namespace tavox::win32
