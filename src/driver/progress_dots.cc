// SPDX-License-Identifier: MIT
#include "driver/progress_dots.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "terminal/screen_model.h"

namespace kestravo {

namespace {
// Dots enough to fill every row of the screen from any place on it. Once
// that many are written, each further row of dots only scrolls the screen
// to where it was: the screen that more dots leave depends only on how many
// there are modulo a row, and those beyond are not written.
constexpr long kScreenOfDots = long{platform::kRows + 1} * platform::kColumns;
}  // namespace

void ProgressDots::draw() {
  if (pending_ > 2 * kScreenOfDots)
    pending_ = kScreenOfDots + (pending_ - kScreenOfDots) % platform::kColumns;
  char run[65];
  while (pending_ > 0) {
    const auto n = static_cast<std::size_t>(std::min<long>(pending_, 64));
    std::memset(run, '.', n);
    run[n] = '\0';
    pr(run);
    pending_ -= static_cast<long>(n);
  }
}

void ProgressDots::present_when_due() {
  if (!tick_.due()) return;
  draw();
  present_screen();
}

}  // namespace kestravo
