// SPDX-License-Identifier: MIT
// The accumulation over a whole log: one progress call and one parse per
// entry, however many entries there are, and a log without entries.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "totals/expect_totals.h"
#include "totals/log_fixture.h"
#include "totals/total_struct.h"

namespace {

using testing_support::header;

struct CountCase {
  int entries;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.entries << " entries"; }

class DoTotals : public testing_support::TotalsOfLog,
                 public ::testing::WithParamInterface<CountCase> {};

// Entry i (0-based) sends i + 1 k from node 100 + i; the last one alone
// sends 900 k, so a sum that leaves it out is short by 900.
std::string numbered_log(int n) {
  std::string log;
  for (int i = 0; i < n; ++i) {
    const bool last = i == n - 1;
    log += header('T', 100u + static_cast<unsigned>(i), last ? 900 : i + 1, 1);
    log += "! Total: 1 msgs, 2k\n";
  }
  return log;
}

TEST_P(DoTotals, SumsEveryEntryUpToTheLast) {
  const int n = GetParam().entries;
  open_and_index(numbered_log(n));
  ASSERT_EQ(log.num_recs, n - 1);
  sum();
  EXPECT_EQ(summed, n);
  const int sent_before_last = (n - 1) * n / 2;
  EXPECT_EQ(totals.sent, sent_before_last + 900);
  EXPECT_EQ(totals.rcvd, n);
  EXPECT_EQ(totals.totalmsg, n);
  EXPECT_EQ(totals.totalk, 2 * n);
  // The entry parsed last is the last one of the log.
  EXPECT_EQ(net_log.node, 100 + n - 1);
  EXPECT_EQ(net_log.sent, 900);
}

INSTANTIATE_TEST_SUITE_P(Logs, DoTotals,
                         ::testing::Values(CountCase{1}, CountCase{49}, CountCase{50},
                                           CountCase{51}, CountCase{1000}),
                         [](const ::testing::TestParamInfo<CountCase>& i) {
                           return std::to_string(i.param.entries) + "Entries";
                         });

using DoTotalsOfEmptyLog = testing_support::TotalsOfLog;

TEST_F(DoTotalsOfEmptyLog, LeavesEverySumZeroAndTheCurrentEntryAlone) {
  std::memset(&totals, 0x11, sizeof totals);
  net_log.node = 77;
  net_log.errorsgot = 3;
  open_and_index("no entry here\n");
  sum();
  EXPECT_EQ(summed, 0);
  testing_support::expect_no_totals(totals);
  EXPECT_EQ(net_log.node, 77);
  EXPECT_EQ(net_log.errorsgot, 3);
}

// What a run without a screen (an export, a report) does: no console is
// bound, and indexing, parsing and summing still run.
TEST_F(DoTotalsOfEmptyLog, IndexingParsingAndSummingNeedNoConsole) {
  ASSERT_THROW(kestravo::bound_console(), std::logic_error) << "a console is bound";
  open_and_index(numbered_log(3));
  sum();
  EXPECT_EQ(summed, 3);
  EXPECT_EQ(totals.sent, 1 + 2 + 900);
}

}  // namespace
