// SPDX-License-Identifier: MIT
// The accumulation over a whole log: the sums of entries parsed from log texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "log/log_index.h"
#include "log/net_struct.h"
#include "totals/expect_totals.h"
#include "support/edge_numbers.h"
#include "totals/log_fixture.h"
#include "totals/total_struct.h"

namespace {

using testing_support::header;
using testing_support::TotalsOfLog;

// Three entries: node 12 in every entry and twice in the first, dead-net
// lines in two, subtype 7 named in two, 'T' markers in the second and third.
std::string three_entry_log() {
  // Each later line puts one sorting rule to work: "! Dead" lines and "! @" lines feed the same
  // node table, and only the first entry has Total and Local lines. The test below spells out its
  // sums by hand, so a changed figure here must be changed there too.
  return header('T', 100, 10, 20) +
         "-Connection Failure\n"
         "\n"
         "! Total: 30 msgs, 40k\n"
         "! Local: 3 msgs, 4k\n"
         "! @12: 3 msgs, 4k\n"
         "! Dead: 5 msgs, 6k\n"
         "! @12: 1 msgs, 1k\n"
         "\n"
         "+FILE1.ZIP\n"
         "9Duplicate post (sub 7)\n"
         "4Unknown message type X1\n"
         "S Sub type 1234, Added as subscriber @5678\n" +
         header('F', 200, -1, 5) +
         "! @12: 2 msgs, 2k\n"
         "! Dead: 1 msgs, 1k\n"
         "! @300: 1 msgs, 1k\n"
         "\n"
         "+FILE2.ZIP\n"
         "9Duplicate post (sub 7)\n"
         "9Duplicate post (sub 9)\n"
         "5Unwanted\n"
         "S Sub type 77, Successfully subscribed\n" +
         header('T', 12, -1, -1) + "! @12: 10 msgs, 10k\n";
}

// Copies the first `count` rows into strings so that a whole table compares in one check. Each row
// is read up to its NUL, and a count of 0 gives an empty vector.
std::vector<std::string> texts(const char (*table)[81], int count) {
  return {table, table + count};
}

TEST_F(TotalsOfLog, SumsTheParsedEntriesOfTheLog) {
  open_and_index(three_entry_log());
  // For three entries this is 2: the number of the last entry counted from 0, not how many there
  // are.
  ASSERT_EQ(log.num_recs, 2);
  sum();
  const kestravo::total_struct& t = totals;
  // A -1 is added like any other amount, not skipped: 10 - 1 - 1 gives 8 sent.
  EXPECT_EQ(t.sent, 10 - 1 - 1);
  EXPECT_EQ(t.rcvd, 20 + 5 - 1);
  EXPECT_EQ(t.totalmsg, 30);
  EXPECT_EQ(t.totalk, 40);
  EXPECT_EQ(t.localmsg, 3);
  EXPECT_EQ(t.localk, 4);

  // Rows stand in the order the nodes first appear: 12, then 0, then 300. The nodes in the entry
  // headers, 100 and 200, get no row.
  ASSERT_EQ(t.numnodes, 3);
  EXPECT_EQ(t.nodes[0], 12);
  EXPECT_EQ(t.nodemsg[0], 3 + 1 + 2 + 10);
  EXPECT_EQ(t.nodek[0], 4 + 1 + 2 + 10);
  // Dead-net lines are summed under node number 0.
  EXPECT_EQ(t.nodes[1], 0);
  EXPECT_EQ(t.nodemsg[1], 5 + 1);
  EXPECT_EQ(t.nodek[1], 6 + 1);
  EXPECT_EQ(t.nodes[2], 300);
  EXPECT_EQ(t.nodemsg[2], 1);
  EXPECT_EQ(t.nodek[2], 1);

  // Subtype 7, named in two entries, is kept once, at its first place.
  EXPECT_EQ(std::vector<std::uint16_t>(t.dupeposts, t.dupeposts + t.dupesgot),
            (std::vector<std::uint16_t>{7, 9}));
  // Texts keep the order of the log but not its wording: the dash line loses its dash, the 4 and 5
  // lines shrink to a code and what follows it, and only some keep their newline.
  EXPECT_EQ(texts(t.errormsg, t.errorsgot),
            (std::vector<std::string>{"Connection Failure\n", "-4/X1\n", "-5/"}));
  EXPECT_EQ(texts(t.subreqs, t.subsgot), (std::vector<std::string>{"1/1234/5678\n", "-0/77"}));
  ASSERT_EQ(t.filesgot, 2);
  EXPECT_STREQ(t.gotfile[0], "FILE1.ZIP\n");
  EXPECT_STREQ(t.gotfile[1], "FILE2.ZIP\n");

  // The current entry is the last one parsed.
  EXPECT_EQ(net_log.node, 12);
  EXPECT_EQ(net_log.sent, -1);
}

TEST_F(TotalsOfLog, SumsPast32767KeepTheirValue) {
  std::string log;
  // Each figure fits 16 bits by itself; the sums do not: 5 * 9999 is 49995.
  for (int i = 0; i < 5; ++i) log += header('T', 1, 9999, 9000) + "! Total: 30000 msgs, 20000k\n";
  open_and_index(log);
  sum();
  EXPECT_EQ(totals.sent, 49995);
  EXPECT_EQ(totals.rcvd, 45000);
  EXPECT_EQ(totals.totalmsg, 150000);
  EXPECT_EQ(totals.totalk, 100000);
}

// Every figure of the statistics lines as the log has it (32 bits), summed in
// 64: three entries of a number at the edges of 16 and 32 bits.
class TotalsOfEdgeNumbers : public TotalsOfLog,
                            public ::testing::WithParamInterface<testing_support::EdgeNumber> {};

TEST_P(TotalsOfEdgeNumbers, SumIn64Bits) {
  const std::string n = GetParam().text;
  std::string log;
  for (int i = 0; i < 3; ++i) {
    log += header('T', 1, 10, 20) + "! Total: " + n + " msgs, " + n + "k\n! Local: " + n +
           " msgs, " + n + "k\n! Dead: " + n + " msgs, " + n + "k\n! @7: " + n + " msgs, " + n +
           "k\n";
  }
  open_and_index(log);
  sum();
  // Widened before the multiplication, since three times a value at the 32-bit edge would overflow
  // an int.
  const std::int64_t three = 3 * std::int64_t{GetParam().value};
  EXPECT_EQ(totals.totalmsg, three);
  EXPECT_EQ(totals.totalk, three);
  EXPECT_EQ(totals.localmsg, three);
  EXPECT_EQ(totals.localk, three);
  // The Dead line comes before the @7 line, so row 0 is node 0 and row 1 is node 7.
  ASSERT_EQ(totals.numnodes, 2);
  EXPECT_EQ(totals.nodemsg[0], three);
  EXPECT_EQ(totals.nodek[0], three);
  EXPECT_EQ(totals.nodemsg[1], three);
  EXPECT_EQ(totals.nodek[1], three);
  EXPECT_EQ(totals.sent, 30);
}

INSTANTIATE_TEST_SUITE_P(Edges, TotalsOfEdgeNumbers,
                         ::testing::ValuesIn(testing_support::kEdgeNumbers));

// Many entries of figures that each fit 32 bits pass 2^31 and 2^32 summed.
TEST_F(TotalsOfLog, ManyEntriesPass32BitsSummed) {
  // Enough entries for both limits: 70000 * 32768 is 2,293,760,000, past 2^31, and 70000 * 65536
  // is 4,587,520,000, past 2^32.
  constexpr int kEntries = 70000;
  const std::string entry = header('T', 1, 9999, 1) + "! Total: 32768 msgs, 65536k\n! @3: 40000 msgs, 65535k\n";
  std::string log;
  log.reserve(entry.size() * kEntries);
  for (int i = 0; i < kEntries; ++i) log += entry;
  open_and_index(log);
  sum();
  EXPECT_EQ(totals.totalmsg, std::int64_t{32768} * kEntries);
  EXPECT_EQ(totals.totalk, std::int64_t{65536} * kEntries);
  EXPECT_EQ(totals.sent, std::int64_t{9999} * kEntries);
  ASSERT_EQ(totals.numnodes, 1);
  EXPECT_EQ(totals.nodemsg[0], std::int64_t{40000} * kEntries);
  EXPECT_EQ(totals.nodek[0], std::int64_t{65535} * kEntries);
}

TEST_F(TotalsOfLog, DropsFilesBeyondTheTableAndCountsThem) {
  std::string log;
  for (int entry = 0; entry < 4; ++entry) {
    log += header('T', 1, 1, 1);
    for (int i = 0; i < 25; ++i) log += "+F" + std::to_string(entry) + "." + std::to_string(i) + "\n";
  }
  open_and_index(log);
  sum();
  // Of 4 * 25 = 100 distinct names the first 75 stay, so the last slot holds the third entry's
  // last file and the whole fourth entry is only counted.
  EXPECT_EQ(totals.filesgot, 75);
  EXPECT_EQ(totals.files_dropped, 25);
  EXPECT_STREQ(totals.gotfile[74], "F2.24\n");
}

TEST_F(TotalsOfLog, AnotherLogStartsFromNothing) {
  open_and_index(three_entry_log());
  sum();
  // Makes sure the first log left something behind; otherwise the zeros checked below would prove
  // nothing.
  ASSERT_EQ(totals.dupesgot, 2);
  open_and_index(header('F', 5, 1, 2));
  sum();
  const kestravo::total_struct& t = totals;
  // Sums carried over from the first log would give 8 + 1 here and 24 + 2 below.
  EXPECT_EQ(t.sent, 1);
  EXPECT_EQ(t.rcvd, 2);
  EXPECT_EQ(t.totalmsg, 0);
  EXPECT_EQ(t.numnodes, 0);
  EXPECT_EQ(t.filesgot, 0);
  EXPECT_EQ(t.errorsgot, 0);
  EXPECT_EQ(t.subsgot, 0);
  EXPECT_EQ(t.dupesgot, 0);
}

}  // namespace
