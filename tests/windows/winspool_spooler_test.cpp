// The Windows spooler's jobs on a printer that the Wine print test
// (wine_print_test.cpp) names in TAVOX_TEST_PRINTER, a copy queue of its
// private cupsd: jobs given up, with bytes or without, must leave nothing
// on the printer; the test then checks that only the kept job arrived.
// Without the variable there is no printer to print on, and it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/winspool/winspool_spooler.h"

namespace tavox {
namespace {

std::string printerName() {
  const char* name = std::getenv("TAVOX_TEST_PRINTER");
  return name != nullptr ? name : "";
}

TEST(WinspoolSpooler, JobsGivenUpLeaveNothingAndTheKeptOneArrives) {
  const std::string printer = printerName();
  if (printer.empty()) GTEST_SKIP() << "TAVOX_TEST_PRINTER names no printer";
  WinspoolSpooler spooler;
  const Spooler::KindAnswer kind = spooler.queueKind(printer, nullptr);
  ASSERT_TRUE(kind.kind.has_value()) << kind.failure.words;
  EXPECT_EQ(*kind.kind, QueueKind::raw);

  SpoolRequest request{"cancelled", DocumentFormat::raw, {}, nullptr};
  {
    Spooler::Opened opened = spooler.open(printer, request);
    ASSERT_TRUE(opened.job) << opened.failure.words;
    EXPECT_TRUE(opened.job->write("cancelled bytes\n", 16));
    opened.job->cancel();
  }
  request.title = "abandoned";
  {
    Spooler::Opened opened = spooler.open(printer, request);
    ASSERT_TRUE(opened.job) << opened.failure.words;
    EXPECT_TRUE(opened.job->write("abandoned bytes\n", 16));
  }  // gone without finish: cancelled
  request.title = "empty";
  {
    Spooler::Opened opened = spooler.open(printer, request);
    ASSERT_TRUE(opened.job) << opened.failure.words;
    const SpoolerOutcome outcome = opened.job->finish();
    EXPECT_EQ(outcome.kind, SpoolerOutcome::Kind::empty);
  }
  request.title = "kept";
  Spooler::Opened opened = spooler.open(printer, request);
  ASSERT_TRUE(opened.job) << opened.failure.words;
  EXPECT_TRUE(opened.job->write("kept\n", 5));
  const SpoolerOutcome outcome = opened.job->finish();
  EXPECT_EQ(outcome.kind, SpoolerOutcome::Kind::delivered) << outcome.words;
}

TEST(WinspoolSpooler, AnUnknownPrinterFailsAtThePrinterStage) {
  WinspoolSpooler spooler;
  for (const std::string& name : {std::string("no_such_printer"), std::string()}) {
    const Spooler::Opened opened = spooler.open(name, SpoolRequest{});
    EXPECT_FALSE(opened.job);
    EXPECT_EQ(opened.failure.stage, SpoolFailure::Stage::printer) << "[" << name << "]";
    EXPECT_EQ(opened.failure.code, 1801) << "[" << name << "]";  // ERROR_INVALID_PRINTER_NAME
    EXPECT_FALSE(opened.failure.words.empty());
  }
}

}  // namespace
}  // namespace tavox
