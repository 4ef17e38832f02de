// The accumulation over a whole log: the progress line and a log without entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "log/log_index.h"
#include "log/net_struct.h"
#include "totals/expect_totals.h"
#include "totals/log_fixture.h"
#include "totals/total_struct.h"

namespace {

using testing_support::header;
using testing_support::open_and_index;
using testing_support::row_text;
class DoTotals : public testing_support::TotalsOfLog {};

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
    open_and_index(dir, log);
    ASSERT_EQ(kestravo::num_recs, c.entries - 1);
    kestravo::do_totals();
    EXPECT_EQ(row_text(console.screen, 1), c.line);
    EXPECT_EQ(console.screen.row(), 2);
    EXPECT_EQ(console.screen.col(), 1);
  }
}

TEST_F(DoTotals, ALogWithoutEntriesLeavesEverySumZeroAndTheCurrentEntryAlone) {
  std::memset(&kestravo::totals, 0x11, sizeof kestravo::totals);
  kestravo::net_log.node = 77;
  kestravo::net_log.errorsgot = 3;
  open_and_index(dir, "no entry here\n");
  kestravo::do_totals();
  testing_support::expect_no_totals(kestravo::totals);
  EXPECT_EQ(kestravo::net_log.node, 77);
  EXPECT_EQ(kestravo::net_log.errorsgot, 3);
}

}  // namespace
