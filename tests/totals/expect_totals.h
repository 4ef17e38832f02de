// SPDX-License-Identifier: MIT
// Checks on the totals record shared by the totals tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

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
  // For the tables a count of 0 is enough: rows past a count have no meaning and may hold leftover
  // bytes, as when a test fills the record with 0x11 first.
  EXPECT_EQ(t.numnodes, 0);
  EXPECT_EQ(t.filesgot, 0);
  EXPECT_EQ(t.errorsgot, 0);
  EXPECT_EQ(t.subsgot, 0);
  EXPECT_EQ(t.dupesgot, 0);
}

// Turns the first count rows into strings, each ending at its NUL, so leftover bytes behind a text
// don't make two tables differ. The count must lie between 0 and the number of rows, and each row
// needs its NUL.
template <std::size_t N>
inline std::vector<std::string> texts(const char (*table)[N], int count) {
  return {table, table + count};
}

// Puts each node beside its own two amounts, in table order, so the same nodes in another order
// count as a difference.
inline std::vector<std::tuple<std::uint16_t, std::int32_t, std::int32_t>> node_rows(
    const kestravo::total_struct& t) {
  std::vector<std::tuple<std::uint16_t, std::int32_t, std::int32_t>> rows;
  for (int i = 0; i < t.numnodes; ++i) rows.emplace_back(t.nodes[i], t.nodemsg[i], t.nodek[i]);
  return rows;
}

// Every meaningful field alike: sums, counts, what the counts cover, and
// the dropped counters.
inline testing::AssertionResult same_totals(const kestravo::total_struct& got,
                                             const kestravo::total_struct& want) {
  // Gathers the name of each field that differs instead of stopping at the first, so one failure
  // reads, for example, "differ in sent nodes".
  std::string differ;
  auto check = [&differ](const char* field, const auto& a, const auto& b) {
    if (!(a == b)) differ += std::string(" ") + field;
  };
  check("sent", got.sent, want.sent);
  check("rcvd", got.rcvd, want.rcvd);
  check("totalmsg", got.totalmsg, want.totalmsg);
  check("totalk", got.totalk, want.totalk);
  check("localmsg", got.localmsg, want.localmsg);
  check("localk", got.localk, want.localk);
  check("numnodes", got.numnodes, want.numnodes);
  check("nodes", node_rows(got), node_rows(want));
  check("filesgot", got.filesgot, want.filesgot);
  // Each side is cut to its own count. With 2 files against 3 the lists differ in length, so both
  // filesgot and gotfile are named.
  check("gotfile", texts(got.gotfile, got.filesgot), texts(want.gotfile, want.filesgot));
  check("errorsgot", got.errorsgot, want.errorsgot);
  check("errormsg", texts(got.errormsg, got.errorsgot), texts(want.errormsg, want.errorsgot));
  check("subsgot", got.subsgot, want.subsgot);
  check("subreqs", texts(got.subreqs, got.subsgot), texts(want.subreqs, want.subsgot));
  check("dupesgot", got.dupesgot, want.dupesgot);
  check("dupeposts", std::vector<std::uint16_t>(got.dupeposts, got.dupeposts + got.dupesgot),
        std::vector<std::uint16_t>(want.dupeposts, want.dupeposts + want.dupesgot));
  // Only the counters are compared here. The bit sets of numbers already seen dropped are left
  // out, so a caller that depends on them has to compare them itself.
  check("nodes_dropped", got.nodes_dropped, want.nodes_dropped);
  check("files_dropped", got.files_dropped, want.files_dropped);
  check("errors_dropped", got.errors_dropped, want.errors_dropped);
  check("subreqs_dropped", got.subreqs_dropped, want.subreqs_dropped);
  check("dupes_dropped", got.dupes_dropped, want.dupes_dropped);
  if (differ.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "differ in" << differ;
}

}  // namespace testing_support
