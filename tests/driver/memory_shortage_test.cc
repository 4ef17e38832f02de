// SPDX-License-Identifier: MIT
// A memory shortage met anywhere in a run (here: the display, as it waits
// for a key) stops the run as fatal error 1 with its screen and pause; one
// met on that way out itself still ends the run with status 1 and the line
// to say on standard error. An export short of a scratch block ends with
// status 1 and the line too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/export_run.h"
#include "driver/program.h"
#include "driver/startup.h"
#include "system/heap.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace {

// Keys that run short of memory at the first wait.
class ShortKeys : public platform::KeySource {
 public:
  int read_key() override { throw std::bad_alloc(); }
};

// A pause that runs short of memory too, or records what it showed.
class Pause : public platform::Delay {
 public:
  Pause(const platform::ScreenModel& screen, bool short_of_memory)
      : screen_(screen), short_(short_of_memory) {}
  void wait_ms(int ms) override {
    if (short_) throw std::bad_alloc();
    waits.push_back(ms);
    shown = testing_support::screen_rows(screen_);
  }
  std::vector<int> waits;
  std::vector<std::string> shown;

 private:
  const platform::ScreenModel& screen_;
  bool short_;
};

int run(platform::ScreenModel& screen, Pause& pause, kestravo::RunNotes& notes) {
  ShortKeys keys;
  kestravo::Console console{screen, keys, pause};
  kestravo::ConsoleBinding bound(console);
  char name[] = "kestravo";
  char* argv[] = {name, nullptr};
  return kestravo::run_program(1, argv, notes);
}

class MemoryShortageInARun : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::write_host(dir, "logs/", "data/", 32, testing_support::numbered_log(3));
  }
  testing_support::ScratchDir dir;
  platform::ScreenModel screen;
};

TEST_F(MemoryShortageInARun, StopsWithError1ItsScreenAndItsPause) {
  Pause pause(screen, false);
  kestravo::RunNotes notes;
  EXPECT_EQ(run(screen, pause, notes), 1);
  EXPECT_EQ(pause.waits, std::vector<int>{2000});
  EXPECT_NE(std::find(pause.shown.begin(), pause.shown.end(), kestravo::kOutOfMemoryLine),
            pause.shown.end());
  EXPECT_EQ(testing_support::row_text(screen, 1), "     Thank you for using Kestravo 1.001.");
  EXPECT_EQ(notes.fatal_message, kestravo::kOutOfMemoryLine);
}

TEST_F(MemoryShortageInARun, OnTheWayOutItselfStillEndsWithStatus1AndTheLine) {
  Pause pause(screen, true);
  kestravo::RunNotes notes;
  EXPECT_EQ(run(screen, pause, notes), 1);
  EXPECT_EQ(notes.fatal_message, kestravo::kOutOfMemoryLine);
}

// The block is taken by start-up and by the parse of each entry written:
// whichever take fails, the export ends with status 1 and the line, and
// nothing is written when start-up is what failed.
class MemoryShortageInAnExport : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    testing_support::write_host(dir, "logs/", "data/", 32, testing_support::numbered_log(3));
  }
  void TearDown() override { platform::limit_block_takes(-1); }
  testing_support::ScratchDir dir;
};

TEST_P(MemoryShortageInAnExport, OfAScratchBlockEndsWithStatus1AndTheLine) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  char name[] = "kestravo";
  char* argv[] = {name, nullptr};
  std::string fatal;
  platform::limit_block_takes(GetParam());
  const int status = kestravo::run_export(kestravo::ExportRequest{}, 1, argv, out,
                                          platform::GlyphSet::kAscii, fatal);
  platform::limit_block_takes(-1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(fatal, kestravo::kOutOfMemoryLine);
  if (GetParam() == 0) {
    EXPECT_EQ(std::ftell(out), 0) << "written before start-up was done";
  }
  std::fclose(out);
}

// 0: start-up; 1 and 3: the parses of the first and the last entry.
INSTANTIATE_TEST_SUITE_P(Takes, MemoryShortageInAnExport, ::testing::Values(0, 1, 3),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "AfterTakes" + std::to_string(i.param);
                         });

}  // namespace
