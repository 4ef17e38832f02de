// SPDX-License-Identifier: MIT
// The accumulation over a whole log: one progress call and one parse per
// entry, however many entries there are, and a log without entries.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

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

// Every entry, in order, is handed on after it is summed; the totals are
// those of the pass without it. A log big enough for ranges is then read in
// one thread, so that the entries come in order on this one.
TEST_F(DoTotalsOfEmptyLog, HandsOnEveryEntryInOrderAndSumsTheSame) {
  std::string big;
  while (big.size() < (20u << 20)) big += numbered_log(1000);
  std::string small = numbered_log(5);
  for (const std::string* bytes : {&small, &big}) {
    dir.write("NETDAT0.LOG", *bytes);
    ASSERT_TRUE(kestravo::open_log(log, ""));
    kestravo::total_struct plain{};
    kestravo::do_totals(log, net_log, plain, {});
    ASSERT_TRUE(kestravo::open_log(log, ""));
    std::vector<unsigned> nodes;
    kestravo::do_totals(log, net_log, totals, {}, {}, [&](const kestravo::net_struct& e) {
      nodes.push_back(e.node);
      // Summed before it is handed on: each entry receives 1k.
      EXPECT_EQ(totals.rcvd, static_cast<std::int64_t>(nodes.size()));
    });
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(log.num_recs + 1));
    for (std::size_t i = 0; i < nodes.size(); ++i) ASSERT_EQ(nodes[i], 100 + i % 1000) << i;
    EXPECT_EQ(totals.sent, plain.sent);
    EXPECT_EQ(totals.rcvd, plain.rcvd);
    EXPECT_EQ(totals.totalk, plain.totalk);
    ASSERT_EQ(totals.numnodes, plain.numnodes);
    for (int i = 0; i < totals.numnodes; ++i) {
      EXPECT_EQ(totals.nodes[i], plain.nodes[i]);
      EXPECT_EQ(totals.nodemsg[i], plain.nodemsg[i]);
    }
  }
}

}  // namespace
