// SPDX-License-Identifier: MIT
// Logs written into a scratch directory, opened, indexed and summed for the
// accumulation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "log/log_index.h"
#include "log/net_struct.h"
#include "support/scratch_dir.h"
#include "totals/do_totals.h"
#include "totals/total_struct.h"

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

// A log of its own in a scratch directory, summed without a console.
class TotalsOfLog : public ::testing::Test {
 protected:
  // Writes these bytes as log 0 of the directory, opens and indexes it.
  void open_and_index(const std::string& bytes) {
    dir.write("NETDAT0.LOG", bytes);
    log.lognum = 0;
    ASSERT_TRUE(kestravo::open_log(log, ""));
    kestravo::get_file_positions(log, {});
  }
  // Sums the log as start-up does: opened afresh, then indexed, parsed and
  // summed in one read, counting the entries found.
  void sum() {
    summed = 0;
    ASSERT_TRUE(kestravo::open_log(log, ""));
    kestravo::do_totals(log, net_log, totals, [this] { ++summed; });
  }

  ScratchDir dir;
  kestravo::LogState log;
  kestravo::net_struct net_log{};
  kestravo::total_struct totals{};
  int summed = 0;
};

}  // namespace testing_support
