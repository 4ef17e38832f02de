// SPDX-License-Identifier: MIT
#include "system/progress_tick.h"

#include <time.h>

#include "system/signals.h"

namespace platform {

std::int64_t monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

ProgressTick::ProgressTick(int period_ms, Clock clock)
    : clock_(clock), period_ms_(period_ms), next_ms_(clock() + period_ms) {}

bool ProgressTick::due() {
  // Tested before the clock and without moving next_ms_, so the regular period runs on unchanged.
  if (job_control_pending()) return true;
  const std::int64_t now = clock_();
  if (now < next_ms_) return false;
  // Counted from now, not from the old deadline: due at 200 but asked at 950, the next is 1150,
  // with no catch-up burst.
  next_ms_ = now + period_ms_;
  return true;
}

}  // namespace platform
