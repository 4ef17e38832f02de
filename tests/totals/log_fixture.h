// Logs written into a scratch directory, opened and indexed for the
// accumulation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "driver/program_state.h"
#include "log/log_index.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace testing_support {

// The header line of an entry. A sent or received amount below 0 is written
// as the 'T' marker in place of the amount.
inline std::string header(char dir, unsigned node, int sent, int rcvd, const char* network = "Net") {
  char line[128];
  char sent_mark = sent < 0 ? 'T' : ':';
  char rcvd_mark = rcvd < 0 ? 'T' : ':';
  std::snprintf(line, sizeof line, "=01/02/93 12:34:56 %c %6u S %c%4d R  %c%4d%22s%s\n", dir, node,
                sent_mark, sent < 0 ? 0 : sent, rcvd_mark, rcvd < 0 ? 0 : rcvd, "", network);
  return line;
}

// Opens log 0 of the directory and indexes it, then clears the screen.
inline void open_and_index(const ScratchDir& dir, const std::string& log) {
  dir.write("NETDAT0.LOG", log);
  kestravo::lognum = 0;
  kestravo::num_recs = -1;
  ASSERT_TRUE(kestravo::open_log(""));
  kestravo::get_file_positions();
  kestravo::clear_screen();
}

class TotalsOfLog : public ::testing::Test {
 protected:
  void SetUp() override { kestravo::reset_program_state(); }
  void TearDown() override { kestravo::reset_program_state(); }
  TestConsole console;
  ScratchDir dir;
};

}  // namespace testing_support
