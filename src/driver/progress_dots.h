// SPDX-License-Identifier: MIT
// The dots of long work, one an entry found: counted as they come and drawn
// in runs whenever the screen is brought up to date, and at the end (also
// when a signal ends the work), as one "." each would have been.
#pragma once

#include "system/progress_tick.h"

namespace kestravo {

class ProgressDots {
 public:
  ProgressDots() = default;
  ~ProgressDots() { draw(); }
  ProgressDots(const ProgressDots&) = delete;
  ProgressDots& operator=(const ProgressDots&) = delete;

  void add(long n = 1) { pending_ += n; }
  // Writes the dots added since the last draw.
  void draw();
  // The screen with its dots brought to the terminal once a period has passed.
  void present_when_due();

 private:
  long pending_ = 0;
  platform::ProgressTick tick_;
};

}  // namespace kestravo
