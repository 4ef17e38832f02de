// SPDX-License-Identifier: MIT
// When long work (indexing and summing a big log) should bring the screen up
// to date: due() turns true once a period has passed since it last did, or
// since the start, and at once while a stop, resume or resize waits to be
// served (the display serves it when it is brought up to date). Each call reads the monotonic clock, which costs about as
// much as a short function call; a caller with millions of small steps asks
// only when its stream has read a new block (TextStream::blocks_read()).
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds on the monotonic clock, from an arbitrary start.
std::int64_t monotonic_ms();

class ProgressTick {
 public:
  using Clock = std::int64_t (*)();
  static constexpr int kScreenPeriodMs = 200;

  explicit ProgressTick(int period_ms = kScreenPeriodMs, Clock clock = monotonic_ms);

  bool due();

 private:
  Clock clock_;
  std::int64_t period_ms_;
  std::int64_t next_ms_;
};

}  // namespace platform
