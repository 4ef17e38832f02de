// SPDX-License-Identifier: MIT
// Ctrl-Z during the read of a long log: the program stops at once with the
// terminal as it was found, and once continued it repaints the whole screen
// and goes on with the read, to the very screens of a read never stopped.
// The logs are sparse files of some GiB, entries at both ends, read in
// ranges by many threads or (with no entry near the start) in one.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/sanitized_build.h"
#include "support/scratch_dir.h"

namespace {

// The sanitizers read many times slower: a hole this many times shorter
// still outlasts the stop, and two reads end within the tests' patience on
// two processors.
constexpr std::int64_t kSlowerBuild = e2e::kSanitizedBuild ? 8 : 1;

constexpr const char* kLog = "LOGS/NETDAT0.LOG";
constexpr const char* kPrompt = "Command (";
constexpr int kEntries = 20;

std::string entries() {
  std::string log;
  for (int i = 0; i < kEntries; ++i)
    log += "=12/22/24 19:30:05 T   " + std::to_string(1000 + i) +
           " Snt   12Rcvd   34                      Kestnet\n-Connected at 9600 baud\n";
  return log;
}

struct StopCase {
  const char* name;
  bool in_ranges;    // entries near the start: many threads; else one
  bool typed;        // Ctrl-Z typed at the terminal, else SIGTSTP sent
  std::int64_t size;  // of the hole between the entries
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ReadStopped : public ::testing::TestWithParam<StopCase> {
 protected:
  void SetUp() override {
    const StopCase& c = GetParam();
    // No entry in the first 256 KiB leaves the log to one thread.
    const std::string head = c.in_ranges ? entries() : std::string(300 << 10, '\n') + entries();
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, head);
    const int fd = ::open(kLog, O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, c.size), 0);
    // Lines in the hole, for the ranges to start at.
    if (c.in_ranges) {
      for (std::int64_t at = 512 << 10; at < c.size; at += 512 << 10)
        ASSERT_EQ(::pwrite(fd, "\n", 1, at), 1);
    }
    const std::string tail = "\n" + entries();
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), c.size), static_cast<ssize_t>(tail.size()));
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(kLog, &st), 0);
    if (st.st_blocks * 512LL > 64LL << 20) GTEST_SKIP() << "this file system keeps no holes";
  }

  // The screens at the end of the read: the first entry, then the totals.
  static std::vector<std::string> screens_after_the_read(e2e::PtySession& s) {
    std::vector<std::string> rows;
    EXPECT_TRUE(s.wait_for_text(kPrompt)) << s.output();
    for (int r = 1; r <= 25; ++r) rows.push_back(s.screen().row(r));
    s.type("t");
    EXPECT_TRUE(s.wait_for_text("Totals for NETDAT0.LOG"));
    EXPECT_TRUE(s.wait_for([](const e2e::ScreenEmulator& e) { return e.count_rows(kPrompt) == 1; },
                           e2e::kPatienceMs));
    for (int r = 1; r <= 25; ++r) rows.push_back(s.screen().row(r));
    s.type("q");
    const std::optional<int> status = s.wait_exit();
    EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return rows;
  }

  testing_support::ScratchDir dir;
};

TEST_P(ReadStopped, StopsAtOnceAndResumesToTheScreensOfAnUnstoppedRead) {
  const StopCase& c = GetParam();
  std::vector<std::string> unstopped;
  {
    e2e::PtySession s({}, e2e::session_environment());
    unstopped = screens_after_the_read(s);
  }

  e2e::PtySession s({}, e2e::session_environment());
  ASSERT_TRUE(s.wait_for_text("Initializing..." + std::string(kEntries, '.'))) << s.output();
  if (c.typed)
    s.type("\032");
  else
    s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_stopped());
  ASSERT_EQ(s.output().find(kPrompt), std::string::npos) << "the read ended before it stopped";
  EXPECT_TRUE(e2e::same_settings(s.settings(), s.initial_settings()));
  EXPECT_FALSE(s.screen().alternate());

  s.signal(SIGCONT);
  // The alternate screen comes back empty: the progress line is there again
  // only because the whole screen was repainted.
  ASSERT_TRUE(s.wait_for([](const e2e::ScreenEmulator& e) {
    return e.alternate() && e.find_row("Initializing...") != 0;
  }, e2e::kPatienceMs));
  EXPECT_FALSE(e2e::same_settings(s.settings(), s.initial_settings()));
  EXPECT_EQ(screens_after_the_read(s), unstopped);
  EXPECT_TRUE(e2e::same_settings(s.settings(), s.initial_settings()));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ReadStopped,
    ::testing::Values(StopCase{"in_ranges_ctrl_z_typed", true, true, (4LL << 30) / kSlowerBuild},
                      StopCase{"in_one_thread_sigtstp_sent", false, false,
                               (2LL << 30) / kSlowerBuild}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
