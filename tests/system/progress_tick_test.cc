// SPDX-License-Identifier: MIT
#include "system/progress_tick.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <vector>

#include "system/signals.h"

namespace {

std::int64_t fake_now = 0;
std::int64_t fake_clock() { return fake_now; }

// At each time of the table, whether the tick is due: a period after the
// start, then a period after each time it was due, however late that was.
TEST(ProgressTick, IsDueOncePerPeriodCountedFromTheLastTimeItWas) {
  fake_now = 1000;
  platform::ProgressTick tick(200, fake_clock);
  const std::vector<std::pair<std::int64_t, bool>> steps = {
      {1000, false}, {1199, false}, {1200, true}, {1200, false}, {1399, false},
      {1650, true},  {1700, false}, {1849, false}, {1850, true}, {5000, true}};
  for (auto [now, due] : steps) {
    fake_now = now;
    EXPECT_EQ(tick.due(), due) << "at " << now;
  }
}

// A stop, resume or resize noted makes the tick due at once, until it is
// taken. Each signal in a child process, as the handlers are the process's;
// the child exits with a bit for each wrong answer.
TEST(ProgressTick, IsDueAtOnceWhileAStopResumeOrResizeWaits) {
  struct Case {
    int sig;
    bool (*take)();
  } cases[] = {{SIGTSTP, platform::take_stop_request},
               {SIGCONT, platform::take_continued},
               {SIGWINCH, platform::take_resize}};
  for (const Case& c : cases) {
    const pid_t child = ::fork();
    if (child == 0) {
      platform::install_signal_handlers(true);
      fake_now = 0;
      platform::ProgressTick tick(200, fake_clock);
      int wrong = tick.due() ? 1 : 0;
      ::raise(c.sig);
      if (!tick.due()) wrong |= 2;
      if (!tick.due()) wrong |= 4;  // still, until taken
      if (!c.take()) wrong |= 8;
      if (tick.due()) wrong |= 16;
      ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << c.sig;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << c.sig;
  }
}

TEST(ProgressTick, TheMonotonicClockNeverGoesBack) {
  std::int64_t last = platform::monotonic_ms();
  for (int i = 0; i < 1000; ++i) {
    std::int64_t now = platform::monotonic_ms();
    EXPECT_GE(now, last);
    last = now;
  }
}

}  // namespace
