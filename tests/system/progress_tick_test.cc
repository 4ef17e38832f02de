// SPDX-License-Identifier: MIT
#include "system/progress_tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

TEST(ProgressTick, TheMonotonicClockNeverGoesBack) {
  std::int64_t last = platform::monotonic_ms();
  for (int i = 0; i < 1000; ++i) {
    std::int64_t now = platform::monotonic_ms();
    EXPECT_GE(now, last);
    last = now;
  }
}

}  // namespace
