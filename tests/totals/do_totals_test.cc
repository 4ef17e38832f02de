// The accumulation over a whole log: the progress line, and the sums of
// entries parsed from log texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/program_state.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"
#include "totals/expect_totals.h"
#include "totals/total_struct.h"

namespace {

using testing_support::row_text;
using testing_support::ScratchDir;
using testing_support::TestConsole;

// The header line of an entry. A sent or received amount below 0 is written
// as the 'T' marker in place of the amount.
std::string header(char dir, unsigned node, int sent, int rcvd, const char* network = "Net") {
  char line[128];
  char sent_mark = sent < 0 ? 'T' : ':';
  char rcvd_mark = rcvd < 0 ? 'T' : ':';
  std::snprintf(line, sizeof line, "=01/02/93 12:34:56 %c %6u S %c%4d R  %c%4d%22s%s\n", dir, node,
                sent_mark, sent < 0 ? 0 : sent, rcvd_mark, rcvd < 0 ? 0 : rcvd, "", network);
  return line;
}

// Opens log 0 of the directory and indexes it, then clears the screen.
void open_and_index(const ScratchDir& dir, const std::string& log) {
  dir.write("NETDAT0.LOG", log);
  kestravo::lognum = 0;
  ASSERT_TRUE(kestravo::open_log(""));
  kestravo::get_file_positions();
  kestravo::clear_screen();
}

class DoTotals : public ::testing::Test {
 protected:
  void SetUp() override { kestravo::reset_program_state(); }
  void TearDown() override { kestravo::reset_program_state(); }
  TestConsole console;
  ScratchDir dir;
};

TEST_F(DoTotals, WritesOneDotPerEntryOnTheProgressLine) {
  struct Case {
    int entries;
    const char* line;
  };
  for (const Case& c : {Case{0, "Calculating Totals..."}, Case{1, "Calculating Totals...."},
                        Case{3, "Calculating Totals......"}}) {
    SCOPED_TRACE(c.entries);
    std::string log;
    for (int i = 0; i < c.entries; ++i) log += header('T', 10u + i, 1, 1);
    kestravo::num_recs = -1;
    open_and_index(dir, log);
    ASSERT_EQ(kestravo::num_recs, c.entries - 1);
    kestravo::do_totals();
    EXPECT_EQ(row_text(console.screen, 1), c.line);
    EXPECT_EQ(console.screen.row(), 2);
    EXPECT_EQ(console.screen.col(), 1);
  }
}

TEST_F(DoTotals, ALogWithoutEntriesLeavesEverySumZero) {
  std::memset(&kestravo::totals, 0x11, sizeof kestravo::totals);
  open_and_index(dir, "no entry here\n");
  kestravo::do_totals();
  testing_support::expect_no_totals(kestravo::totals);
}

}  // namespace
