// The CUPS test program's environment: one private cupsd for all its tests.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cups_server.h"

namespace tavox::test {

std::string queueName(const char* suffix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->name()) + "_" + suffix;
}

namespace {

// One cupsd for the whole program, started before its first test.
class CupsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the private cupsd runs its backend as root: run as root (CI does)";
    ::signal(SIGPIPE, SIG_IGN);  // a test writing to a program that has ended
    // The server as the package leaves it: our text filter beside CUPS's.
    cupsServer().addFilter(TAVOX_TEXT_FILTER, TAVOX_CONVERSIONS);
    ASSERT_TRUE(cupsServer().start()) << cupsServer().why();
  }
  void TearDown() override { cupsServer().stop(); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

}  // namespace

}  // namespace tavox::test
