// SPDX-License-Identifier: MIT
// Logs that take long to read, or never end: the start-up screen reaches the
// terminal while the read lasts, and Ctrl-C ends the program at once with
// the terminal as it was found.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

constexpr const char* kLog = "LOGS/NETDAT0.LOG";
constexpr int kEntries = 20;

std::string entries() {
  std::string log;
  for (int i = 0; i < kEntries; ++i)
    log += "=12/22/24 19:30:05 T   1234 Snt   12Rcvd   34                      Kestnet\n"
           "-Connected at 9600 baud\n";
  return log;
}

struct LongCase {
  const char* name;
  long long sparse_size;  // the log grown to this size with a hole; 0: a link to /dev/zero
  bool outlasts_the_wait;  // the read is still going when the signal comes
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

class LongRead : public ::testing::TestWithParam<LongCase> {
 protected:
  void SetUp() override {
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, entries());
    const LongCase& c = GetParam();
    if (c.sparse_size == 0) {
      ASSERT_EQ(std::remove(kLog), 0);
      ASSERT_EQ(::symlink("/dev/zero", kLog), 0);
      return;
    }
    ASSERT_EQ(::truncate(kLog, c.sparse_size), 0);
    struct stat st {};
    ASSERT_EQ(::stat(kLog, &st), 0);
    if (st.st_blocks * 512LL > 64LL << 20) GTEST_SKIP() << "this file system keeps no holes";
  }
  testing_support::ScratchDir dir;
};

TEST_P(LongRead, ShowsItsProgressAndEndsOnCtrlC) {
  const LongCase& c = GetParam();
  const auto started = std::chrono::steady_clock::now();
  e2e::PtySession s({}, e2e::session_environment());
  // Nothing but the read itself brings these to the terminal: no key is
  // awaited yet.
  const std::string progress = c.sparse_size == 0 ? "Initializing..."
                                                  : "Initializing..." + std::string(kEntries, '.');
  if (c.outlasts_the_wait) {
    ASSERT_TRUE(s.wait_for_text(progress)) << s.output();
  }
  std::this_thread::sleep_until(started + std::chrono::milliseconds(500));
  s.signal(SIGINT);
  const std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << "Ctrl-C did not end the program";
  ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
  if (c.sparse_size == 0 && WEXITSTATUS(*status) == 1) {
    // Where a device is refused as a log, that is the log's error.
    EXPECT_NE(s.error_output().find("not a regular file"), std::string::npos) << s.error_output();
  } else {
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGINT);
  }
  EXPECT_TRUE(e2e::same_settings(s.settings(), s.initial_settings()));
  EXPECT_FALSE(s.screen().alternate());
  if (c.outlasts_the_wait) {
    EXPECT_EQ(s.output().find("Command ("), std::string::npos) << "the read ended first";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LongRead,
    ::testing::Values(LongCase{"sparse_256_MiB", 256LL << 20, false},
                      // Far longer than the wait on any machine.
                      LongCase{"sparse_64_GiB", 64LL << 30, true},
                      LongCase{"linked_to_dev_zero", 0, true}),
    [](const ::testing::TestParamInfo<LongCase>& i) { return std::string(i.param.name); });

}  // namespace
