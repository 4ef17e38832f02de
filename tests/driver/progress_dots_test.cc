// SPDX-License-Identifier: MIT
// The dots of start-up, however many, leave the screen as writing each one
// on its own would.
#include "driver/progress_dots.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "terminal/screen_model.h"
#include "support/test_console.h"

namespace {

struct Start {
  const char* name;
  int col;
  int row;
};

// The screen after "Initializing..." at the start place and `dots` dots,
// drawn by ProgressDots or one pr(".") each.
platform::ScreenModel screen_after(const Start& start, long dots, bool counted) {
  testing_support::TestConsole console;
  kestravo::clear_screen();
  kestravo::move_cursor(start.col, start.row);
  kestravo::prf("\006fInitializing...");
  if (counted) {
    kestravo::ProgressDots progress;
    progress.add(dots);
  } else {
    char dot[] = ".";
    for (long i = 0; i < dots; ++i) kestravo::pr(dot);
  }
  return console.screen;
}

std::string differences(const platform::ScreenModel& got, const platform::ScreenModel& want) {
  std::string out;
  if (got.col() != want.col() || got.row() != want.row()) out += "cursor ";
  for (int row = 1; row <= platform::kRows; ++row)
    for (int col = 1; col <= platform::kColumns; ++col)
      if (!(got.at(col, row) == want.at(col, row)))
        out += std::to_string(col) + "," + std::to_string(row) + " ";
  return out;
}

TEST(ProgressDots, LeaveTheScreenAsOneWrittenAtATime) {
  const Start starts[] = {{"top_left", 1, 1}, {"mid_row", 40, 12}, {"bottom_row", 70, 25}};
  const long counts[] = {0, 1, 79, 80, 2079, 2080, 2081, 4160, 4161, 4239, 4240, 4241, 10007};
  for (const Start& start : starts)
    for (long n : counts)
      EXPECT_EQ(differences(screen_after(start, n, true), screen_after(start, n, false)), "")
          << start.name << ", " << n << " dots";
}

}  // namespace
