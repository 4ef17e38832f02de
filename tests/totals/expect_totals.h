// SPDX-License-Identifier: MIT
// Checks on the totals record shared by the totals tests.
#pragma once

#include <gtest/gtest.h>

#include "totals/total_struct.h"

namespace testing_support {

// Every sum and count of `t` is 0: the totals of no entry at all.
inline void expect_no_totals(const kestravo::total_struct& t) {
  EXPECT_EQ(t.sent, 0);
  EXPECT_EQ(t.rcvd, 0);
  EXPECT_EQ(t.totalmsg, 0);
  EXPECT_EQ(t.totalk, 0);
  EXPECT_EQ(t.localmsg, 0);
  EXPECT_EQ(t.localk, 0);
  EXPECT_EQ(t.numnodes, 0);
  EXPECT_EQ(t.filesgot, 0);
  EXPECT_EQ(t.errorsgot, 0);
  EXPECT_EQ(t.subsgot, 0);
  EXPECT_EQ(t.dupesgot, 0);
}

}  // namespace testing_support
