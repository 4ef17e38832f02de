// SPDX-License-Identifier: MIT
#include "totals/totals_accumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "totals/expect_totals.h"

namespace {

using kestravo::net_struct;
using kestravo::total_struct;
using kestravo::TotalsAccumulator;

struct NodeLine {
  std::uint16_t node;
  std::int16_t msgs;
  std::int16_t k;
};

// A parsed entry with the given node statistics and nothing else.
net_struct entry_with_nodes(std::initializer_list<NodeLine> lines) {
  // The braces zero every count and array, so a test sets just what it is about. The loop does not
  // check for room: the list must fit the node arrays of one entry, which hold at least the 20
  // nodes used further down.
  net_struct e{};
  for (const NodeLine& l : lines) {
    e.nodes[e.numnodes] = l.node;
    e.nodemsg[e.numnodes] = l.msgs;
    e.nodek[e.numnodes] = l.k;
    ++e.numnodes;
  }
  return e;
}

net_struct entry_with_dupes(std::initializer_list<std::uint16_t> subtypes) {
  net_struct e{};
  // Subtypes are stored as given, repeats included; telling them apart is left to the accumulator.
  for (std::uint16_t s : subtypes) e.dupeposts[e.dupesgot++] = s;
  return e;
}

std::vector<std::uint16_t> node_numbers(const total_struct& t) {
  // Only the first numnodes slots are copied, so unused zero slots can't be mistaken for node 0.
  return {t.nodes, t.nodes + t.numnodes};
}

// Fills the first n texts of an entry's table with distinct texts.
template <std::size_t M, std::size_t N>
void fill_texts(char (&table)[M][N], std::int16_t& count, const char* prefix, int entry, int n) {
  // Entry number and index make each text unique over a whole test: prefix "F", entry 2, index 24
  // gives "F2.24\n". N is the row width, so snprintf would cut a longer text and still end it with
  // a zero. n must not exceed M.
  for (int i = 0; i < n; ++i) std::snprintf(table[i], N, "%s%d.%d\n", prefix, entry, i);
  // The count is set, not raised, so a second call on the same entry replaces the first texts.
  count = static_cast<std::int16_t>(n);
}

std::vector<std::string> texts(const char (*table)[81], int count) {
  // Each row becomes a string up to its terminating zero. The parameter type fixes the row width
  // at 81, so a table of another width does not compile here.
  return {table, table + count};
}

TEST(TotalsAccumulator, StartsFromZeroWhateverTheRecordHeld) {
  total_struct t;
  // A non-zero pattern in every byte makes any field the constructor forgets show up. The checks
  // come before the first add, so the clearing must happen in the constructor.
  std::memset(&t, 0x5A, sizeof t);
  TotalsAccumulator sums(t);
  testing_support::expect_no_totals(t);
  for (int i = 0; i < kestravo::kMaxTotalNodes; ++i) {
    EXPECT_EQ(t.nodes[i], 0);
    EXPECT_EQ(t.nodemsg[i], 0);
    EXPECT_EQ(t.nodek[i], 0);
  }
  EXPECT_EQ(t.nodes_dropped, 0);
  EXPECT_EQ(t.files_dropped, 0);
  EXPECT_EQ(t.errors_dropped, 0);
  EXPECT_EQ(t.subreqs_dropped, 0);
  EXPECT_EQ(t.dupes_dropped, 0);
}

TEST(TotalsAccumulator, AddsAmountsAsTheyStand) {
  struct Amounts {
    // Entries hold 16-bit amounts and the totals 32-bit ones, so a sum may leave the range of its
    // inputs: 30000 + 30000 + 1000 = 61000. The -1 amounts are added like any other: received 10
    // and -1 give 9.
    std::int16_t sent, rcvd, totalmsg, totalk, localmsg, localk;
  };
  struct Case {
    const char* name;
    std::vector<Amounts> entries;
    std::int32_t sent, rcvd, totalmsg, totalk, localmsg, localk;
  };
  const Case cases[] = {
      {"two entries", {{12, 34, 5, 6, 1, 2}, {8, 6, 15, 4, 3, 2}}, 20, 40, 20, 10, 4, 4},
      {"marked amounts of -1 lower the sums", {{-1, 10, 0, 0, 0, 0}, {-1, -1, 0, 0, 0, 0}},
       -2, 9, 0, 0, 0, 0},
      {"sums past 32767 keep their value",
       {{30000, 30000, 30000, 30000, 30000, 30000}, {30000, 30000, 30000, 30000, 30000, 30000},
        {1000, 1000, 1000, 1000, 1000, 1000}},
       61000, 61000, 61000, 61000, 61000, 61000},
      {"no entries", {}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    total_struct t{};
    // The accumulator writes straight into t: the tests read t while `sums` is still alive, with
    // no closing call.
    TotalsAccumulator sums(t);
    for (const Amounts& a : c.entries) {
      net_struct e{};
      e.sent = a.sent;
      e.rcvd = a.rcvd;
      e.totalmsg = a.totalmsg;
      e.totalk = a.totalk;
      e.localmsg = a.localmsg;
      e.localk = a.localk;
      sums.add(e);
    }
    EXPECT_EQ(t.sent, c.sent);
    EXPECT_EQ(t.rcvd, c.rcvd);
    EXPECT_EQ(t.totalmsg, c.totalmsg);
    EXPECT_EQ(t.totalk, c.totalk);
    EXPECT_EQ(t.localmsg, c.localmsg);
    EXPECT_EQ(t.localk, c.localk);
  }
}

TEST(TotalsAccumulator, MergesNodesByNumberInOrderOfFirstAppearance) {
  total_struct t{};
  TotalsAccumulator sums(t);
  // Node 7 in three entries and twice in the second; dead-net lines (node 0)
  // in two entries; node 40000 above the signed range.
  sums.add(entry_with_nodes({{7, 1, 10}, {0, 2, 20}}));
  // Node 7 comes twice in this entry, so merging has to work within one entry as well as across
  // entries. It keeps slot 0, and 12 and 40000 take the next free slots, 2 and 3.
  sums.add(entry_with_nodes({{12, 3, 30}, {7, 4, 40}, {7, 5, 50}, {40000, 6, 60}}));
  sums.add(entry_with_nodes({{0, 7, 70}, {7, 8, 80}}));

  // Node 0 has a slot of its own at index 1. Unused slots hold 0 too, so a lookup that ran past
  // numnodes would find it falsely.
  EXPECT_EQ(node_numbers(t), (std::vector<std::uint16_t>{7, 0, 12, 40000}));
  EXPECT_EQ(t.nodemsg[0], 1 + 4 + 5 + 8);
  EXPECT_EQ(t.nodek[0], 10 + 40 + 50 + 80);
  EXPECT_EQ(t.nodemsg[1], 2 + 7);
  EXPECT_EQ(t.nodek[1], 20 + 70);
  EXPECT_EQ(t.nodemsg[2], 3);
  EXPECT_EQ(t.nodek[2], 30);
  EXPECT_EQ(t.nodemsg[3], 6);
  EXPECT_EQ(t.nodek[3], 60);
  EXPECT_EQ(t.nodes_dropped, 0);
}

TEST(TotalsAccumulator, NodeSumsPast32767KeepTheirValue) {
  total_struct t{};
  TotalsAccumulator sums(t);
  // Each amount fits 16 bits but the second add takes both sums past 32767, to 60000 and 64000, in
  // the one slot of node 5.
  sums.add(entry_with_nodes({{5, 30000, 32000}}));
  sums.add(entry_with_nodes({{5, 30000, 32000}}));
  ASSERT_EQ(t.numnodes, 1);
  EXPECT_EQ(t.nodemsg[0], 60000);
  EXPECT_EQ(t.nodek[0], 64000);
}

TEST(TotalsAccumulator, KeepsSubtypesDistinctAcrossEntries) {
  total_struct t{};
  TotalsAccumulator sums(t);
  sums.add(entry_with_dupes({7, 9}));
  // Only 65535 and 3 are new here. The repeats 9 and 7 are neither stored again nor counted as
  // dropped, and the order is that of first appearance, not of value.
  sums.add(entry_with_dupes({9, 65535, 7, 3}));
  EXPECT_EQ(std::vector<std::uint16_t>(t.dupeposts, t.dupeposts + t.dupesgot),
            (std::vector<std::uint16_t>{7, 9, 65535, 3}));
  EXPECT_EQ(t.dupes_dropped, 0);
}

TEST(TotalsAccumulator, AppendsTextsInEntryOrder) {
  net_struct first{};
  kestravo::copy_text(first.subreqs[0], "1/1234/56\n");
  kestravo::copy_text(first.subreqs[1], "-0/77\n");
  first.subsgot = 2;
  kestravo::copy_text(first.errormsg[0], "Connection Failure\n");
  // This text has no newline, unlike its neighbours; it must come through unchanged, with none
  // added.
  kestravo::copy_text(first.errormsg[1], "-5/");
  first.errorsgot = 2;
  kestravo::copy_text(first.gotfile[0], "ONE.ZIP\n");
  first.filesgot = 1;

  net_struct second{};
  kestravo::copy_text(second.errormsg[0], "-4/X1\n");
  second.errorsgot = 1;
  kestravo::copy_text(second.gotfile[0], "TWO.ZIP\n");
  kestravo::copy_text(second.gotfile[1], "THREE.ZIP\n");
  second.filesgot = 2;
  kestravo::copy_text(second.subreqs[0], "3/9/100\n");
  second.subsgot = 1;
  // Stale texts behind a count are not taken.
  kestravo::copy_text(second.errormsg[1], "stale");

  total_struct t{};
  TotalsAccumulator sums(t);
  sums.add(first);
  sums.add(second);

  // The second entry's texts follow the first's, so its slot 0 lands at index 2 of the totals.
  EXPECT_EQ(texts(t.subreqs, t.subsgot),
            (std::vector<std::string>{"1/1234/56\n", "-0/77\n", "3/9/100\n"}));
  EXPECT_EQ(texts(t.errormsg, t.errorsgot),
            (std::vector<std::string>{"Connection Failure\n", "-5/", "-4/X1\n"}));
  ASSERT_EQ(t.filesgot, 3);
  EXPECT_STREQ(t.gotfile[0], "ONE.ZIP\n");
  EXPECT_STREQ(t.gotfile[1], "TWO.ZIP\n");
  EXPECT_STREQ(t.gotfile[2], "THREE.ZIP\n");
}

TEST(TotalsAccumulator, TextsOfFullLengthAreKeptWhole) {
  net_struct e{};
  // 80 characters and the terminating zero fill a row of 81 exactly, so a copy that stopped one
  // short would lose the last character.
  std::string longest(80, 'e');
  kestravo::copy_text(e.errormsg[0], longest.c_str());
  e.errorsgot = 1;
  std::string file(20, 'f');
  kestravo::copy_text(e.gotfile[0], file.c_str());
  e.filesgot = 1;
  total_struct t{};
  TotalsAccumulator sums(t);
  sums.add(e);
  EXPECT_EQ(std::string(t.errormsg[0]), longest);
  EXPECT_EQ(std::string(t.gotfile[0]), file);
}

// Entries full to their own capacity, added until the totals overflow.
TEST(TotalsAccumulator, DropsWhatFindsItsArrayFullAndCountsIt) {
  struct Case {
    const char* name;
    int per_entry;  // items each entry brings
    int entries;
    int capacity;
    // Pointers to members let one loop check five different tables: they name the count and the
    // drop counter to read in t.
    std::int16_t total_struct::*count;
    std::int32_t total_struct::*dropped;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    void (*fill)(net_struct&, int entry, int n);
  };
  const Case cases[] = {
      {"files", 25, 4, 75, &total_struct::filesgot, &total_struct::files_dropped,
       [](net_struct& e, int entry, int n) { fill_texts(e.gotfile, e.filesgot, "F", entry, n); }},
      {"errors", 50, 11, 500, &total_struct::errorsgot, &total_struct::errors_dropped,
       [](net_struct& e, int entry, int n) {
         fill_texts(e.errormsg, e.errorsgot, "-4/E", entry, n);
       }},
      {"sub requests", 20, 6, 100, &total_struct::subsgot, &total_struct::subreqs_dropped,
       [](net_struct& e, int entry, int n) { fill_texts(e.subreqs, e.subsgot, "1/", entry, n); }},
      {"nodes", 20, 2, 20, &total_struct::numnodes, &total_struct::nodes_dropped,
       [](net_struct& e, int entry, int n) {
         for (int i = 0; i < n; ++i) {
           // Steps of 100 keep the numbers of different entries apart, since n is at most 20. With
           // repeats the nodes would merge, and brought would no longer equal stored plus dropped.
           e.nodes[i] = static_cast<std::uint16_t>(100 * entry + i);
           e.nodemsg[i] = 1;
           e.nodek[i] = 1;
         }
         e.numnodes = static_cast<std::int16_t>(n);
       }},
      {"subtypes", 5, 4, 15, &total_struct::dupesgot, &total_struct::dupes_dropped,
       [](net_struct& e, int entry, int n) {
         // Distinct for the same reason as the nodes: a repeated subtype would be skipped and not
         // counted.
         for (int i = 0; i < n; ++i) e.dupeposts[i] = static_cast<std::uint16_t>(100 * entry + i);
         e.dupesgot = static_cast<std::int16_t>(n);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    total_struct t{};
    TotalsAccumulator sums(t);
    for (int entry = 0; entry < c.entries; ++entry) {
      net_struct e{};
      c.fill(e, entry, c.per_entry);
      sums.add(e);
      // Checking after each add covers the exact fill and the overflow. Files: 75 brought after
      // the third entry give 75 kept and 0 dropped; 100 after the fourth give 75 and 25. Errors
      // end at 550 brought, 500 kept, 50 dropped.
      int brought = (entry + 1) * c.per_entry;
      EXPECT_EQ(t.*c.count, std::min(brought, c.capacity));
      EXPECT_EQ(t.*c.dropped, std::max(brought - c.capacity, 0));
    }
  }
}

TEST(TotalsAccumulator, KeepsTheFirstItemsWhenFull) {
  total_struct t{};
  TotalsAccumulator sums(t);
  for (int entry = 0; entry < 4; ++entry) {
    net_struct e{};
    fill_texts(e.gotfile, e.filesgot, "F", entry, 25);
    sums.add(e);
  }
  EXPECT_STREQ(t.gotfile[0], "F0.0\n");
  // Index 74 is 2 * 25 + 24, the last text of the third entry. The fourth entry finds no room and
  // must not overwrite anything.
  EXPECT_STREQ(t.gotfile[74], "F2.24\n");
}

TEST(TotalsAccumulator, FullNodeTableStillMergesKnownNodesAndCountsEachNewNodeOnce) {
  total_struct t{};
  TotalsAccumulator sums(t);
  net_struct full{};
  for (int i = 0; i < 20; ++i) {
    // Numbers 1 to 20 fill the table, so node 3 sits at index 2.
    full.nodes[i] = static_cast<std::uint16_t>(i + 1);
    full.nodemsg[i] = 1;
    full.nodek[i] = 2;
  }
  full.numnodes = 20;
  sums.add(full);
  // Node 21 twice in one entry and again later: one node dropped. Node 3 is
  // known and still merges.
  sums.add(entry_with_nodes({{21, 5, 5}, {3, 10, 20}, {21, 5, 5}}));
  sums.add(entry_with_nodes({{21, 5, 5}, {22, 1, 1}}));
  EXPECT_EQ(t.numnodes, 20);
  // Node 21 comes three times but counts once, and node 22 adds the second drop. The accumulator
  // therefore has to remember numbers it could not store.
  EXPECT_EQ(t.nodes_dropped, 2);
  EXPECT_EQ(t.nodes[2], 3);
  // Node 3 gains 10 messages and 20 k on top of its 1 and 2, although the lines around it were
  // dropped.
  EXPECT_EQ(t.nodemsg[2], 11);
  EXPECT_EQ(t.nodek[2], 22);
  for (int i = 0; i < 20; ++i) EXPECT_NE(t.nodes[i], 21);
}

TEST(TotalsAccumulator, FullSubtypeTableCountsEachNewSubtypeOnce) {
  total_struct t{};
  TotalsAccumulator sums(t);
  // The three entries bring 0 to 14, five each, which fills the 15 places exactly.
  for (std::uint16_t base : {0, 5, 10}) {
    sums.add(entry_with_dupes({static_cast<std::uint16_t>(base), static_cast<std::uint16_t>(base + 1),
                               static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3),
                               static_cast<std::uint16_t>(base + 4)}));
  }
  ASSERT_EQ(t.dupesgot, 15);
  sums.add(entry_with_dupes({3, 99}));
  // 99 was already counted as dropped and 14 is stored, so only 100 raises the counter, from 1 to
  // 2.
  sums.add(entry_with_dupes({99, 100, 14}));
  EXPECT_EQ(t.dupesgot, 15);
  EXPECT_EQ(t.dupes_dropped, 2);
}

TEST(TotalsAccumulator, ANewAccumulationForgetsThePreviousOne) {
  total_struct t{};
  {
    TotalsAccumulator sums(t);
    net_struct e{};
    for (int i = 0; i < 20; ++i) e.nodes[i] = static_cast<std::uint16_t>(i);
    e.numnodes = 20;
    e.sent = 100;
    e.dupeposts[0] = 7;
    e.dupesgot = 1;
    // Equal texts are not merged as nodes and subtypes are: 11 adds of the same 50 give 550, of
    // which 500 fit and 50 are dropped.
    for (int i = 0; i < 50; ++i) kestravo::copy_text(e.errormsg[i], "-5/");
    e.errorsgot = 50;
    for (int i = 0; i < 11; ++i) sums.add(e);
    // Nodes 0 to 19 hold all the places, so 21 is dropped and remembered as seen.
    sums.add(entry_with_nodes({{21, 5, 5}}));
    ASSERT_EQ(t.errors_dropped, 50);
    ASSERT_EQ(t.nodes_dropped, 1);
  }
  {
    // Nothing of the first log is left in the sums of the second.
    TotalsAccumulator sums(t);
    // The same number as the one dropped before: if the earlier sighting were still remembered, 21
    // would not get slot 0 here.
    sums.add(entry_with_nodes({{21, 1, 1}}));
  }
  // These checks read t after the second accumulator is gone, so the sums have to outlive it.
  EXPECT_EQ(t.sent, 0);
  EXPECT_EQ(t.errorsgot, 0);
  EXPECT_EQ(t.errors_dropped, 0);
  EXPECT_EQ(t.dupesgot, 0);
  EXPECT_EQ(t.nodes_dropped, 0);
  ASSERT_EQ(t.numnodes, 1);
  EXPECT_EQ(t.nodes[0], 21);
  EXPECT_EQ(t.nodemsg[0], 1);
}

}  // namespace
