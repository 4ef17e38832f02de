// SPDX-License-Identifier: MIT
// The totals of entries added one by one, or in ranges summed apart and
// joined, held field by field against a plain accumulation written out
// here item by item: whatever shortcut the accumulation takes (a table
// looked up at once, a full table only counted) must keep, drop and count
// exactly what this one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "totals/expect_totals.h"
#include "totals/node_position.h"
#include "totals/totals_accumulator.h"
#include "totals/totals_part.h"

namespace {

using kestravo::kMaxTotalNodes;
using kestravo::net_struct;
using kestravo::total_struct;
using kestravo::TotalsAccumulator;
using kestravo::TotalsPart;
using testing_support::same_totals;

std::int64_t wrapped(std::int64_t sum, std::int64_t amount) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) +
                                   static_cast<std::uint64_t>(amount));
}

bool seen_before(std::uint64_t (&bits)[kestravo::kNumberBits / 64], std::uint16_t number) {
  const std::uint64_t bit = std::uint64_t{1} << (number % 64);
  const bool seen = (bits[number / 64] & bit) != 0;
  bits[number / 64] |= bit;
  return seen;
}

template <std::size_t M, std::size_t N, std::size_t L>
void add_texts_plainly(char (&to)[M][N], std::int16_t& have, std::int32_t& dropped,
                       const char (&from)[L][N], int count) {
  const int listed = std::clamp(count, 0, static_cast<int>(L));
  for (int i = 0; i < listed; ++i) {
    if (have < static_cast<int>(M)) {
      std::strncpy(to[have], from[i], N - 1);
      to[have][N - 1] = '\0';
      ++have;
    } else {
      ++dropped;
    }
  }
}

// One item after another, each table searched from its start.
void add_plainly(total_struct& t, const net_struct& e) {
  t.sent = wrapped(t.sent, e.sent);
  t.rcvd = wrapped(t.rcvd, e.rcvd);
  t.totalmsg = wrapped(t.totalmsg, e.totalmsg);
  t.totalk = wrapped(t.totalk, e.totalk);
  t.localmsg = wrapped(t.localmsg, e.localmsg);
  t.localk = wrapped(t.localk, e.localk);
  add_texts_plainly(t.subreqs, t.subsgot, t.subreqs_dropped, e.subreqs, e.subsgot);
  add_texts_plainly(t.errormsg, t.errorsgot, t.errors_dropped, e.errormsg, e.errorsgot);
  add_texts_plainly(t.gotfile, t.filesgot, t.files_dropped, e.gotfile, e.filesgot);
  for (int i = 0; i < std::clamp<int>(e.dupesgot, 0, kestravo::kMaxDupes); ++i) {
    const std::uint16_t subtype = e.dupeposts[i];
    bool kept = false;
    for (int j = 0; j < t.dupesgot; ++j) kept = kept || t.dupeposts[j] == subtype;
    if (kept) continue;
    if (t.dupesgot < kestravo::kMaxTotalDupes)
      t.dupeposts[t.dupesgot++] = subtype;
    else if (!seen_before(t.dupes_dropped_seen, subtype))
      ++t.dupes_dropped;
  }
  for (int i = 0; i < std::clamp<int>(e.numnodes, 0, kestravo::kMaxNodes); ++i) {
    int at = -1;
    for (int j = 0; j < t.numnodes && at < 0; ++j)
      if (t.nodes[j] == e.nodes[i]) at = j;
    if (at < 0 && t.numnodes < kMaxTotalNodes) {
      at = t.numnodes++;
      t.nodes[at] = e.nodes[i];
      t.nodemsg[at] = t.nodek[at] = 0;
    }
    if (at >= 0) {
      t.nodemsg[at] = wrapped(t.nodemsg[at], e.nodemsg[i]);
      t.nodek[at] = wrapped(t.nodek[at], e.nodek[i]);
    } else if (!seen_before(t.nodes_dropped_seen, e.nodes[i])) {
      ++t.nodes_dropped;
    }
  }
}

testing::AssertionResult same_record(const total_struct& got, const total_struct& want) {
  testing::AssertionResult same = same_totals(got, want);
  if (!same) return same;
  if (std::memcmp(got.nodes_dropped_seen, want.nodes_dropped_seen, sizeof got.nodes_dropped_seen))
    return testing::AssertionFailure() << "differ in the nodes seen dropped";
  if (std::memcmp(got.dupes_dropped_seen, want.dupes_dropped_seen, sizeof got.dupes_dropped_seen))
    return testing::AssertionFailure() << "differ in the subtypes seen dropped";
  return testing::AssertionSuccess();
}

// What a run of entries brings, drawn at random from a fixed seed.
struct Scenario {
  const char* name;
  unsigned seed;
  int entries;
  int node_pool;     // distinct node numbers drawn from; 0 for no node lines
  int most_nodes;    // node lines an entry brings at most (its count may say more)
  int dupe_pool;     // distinct subtypes drawn from; 0 for none
  int text_one_in;   // an entry brings texts of a kind one time in this many; 0 never
  bool odd_counts;   // counts below 0 and past the entry's own arrays too
};

const Scenario kScenarios[] = {
    {"a few nodes, found again at every place of the table", 1, 400, 20, 3, 0, 0, false},
    {"one node more than the table holds", 2, 400, 21, 2, 0, 0, false},
    {"many nodes: the table fills early, the rest dropped and seen again", 3, 600, 300, 2, 0,
     0, false},
    {"whole entries of nodes fill the table mid-entry", 4, 60, 90, 20, 0, 0, false},
    {"subtypes past their table", 5, 300, 0, 0, 40, 0, false},
    {"texts fill their tables mid-entry, then are only counted", 6, 300, 0, 0, 0, 2, false},
    {"rare texts", 7, 2000, 12, 1, 0, 40, false},
    {"counts below zero and past the entry's arrays", 8, 400, 50, 20, 30, 3, true},
    {"everything at once", 9, 800, 70, 4, 25, 4, true},
};

// Spread over the whole range of numbers, 0, 65535 and the top bit among them.
std::uint16_t pool_number(int j) {
  if (j == 1) return 65535;
  if (j == 2) return 0x8000;
  return static_cast<std::uint16_t>(j * 4099);
}

class Draw {
 public:
  explicit Draw(const Scenario& s) : s_(s), rng_(s.seed) {}

  net_struct entry(int index) {
    net_struct e{};
    e.sent = static_cast<std::int16_t>(pick(65536) - 32768);
    e.rcvd = static_cast<std::int16_t>(pick(2) == 0 ? -1 : 32767);
    e.totalmsg = static_cast<std::int32_t>(rng_());
    e.totalk = pick(2) == 0 ? INT32_MAX : INT32_MIN;
    e.localmsg = pick(100) - 50;
    e.localk = static_cast<std::int32_t>(rng_());
    if (s_.node_pool > 0) {
      const int n = pick(s_.most_nodes + 1);
      for (int i = 0; i < n; ++i) {
        e.nodes[i] = pool_number(pick(s_.node_pool));
        e.nodemsg[i] = static_cast<std::int32_t>(rng_());
        e.nodek[i] = pick(3) - 1;
      }
      e.numnodes = static_cast<std::int16_t>(n);
    }
    if (s_.dupe_pool > 0) {
      const int n = pick(kestravo::kMaxDupes + 1);
      for (int i = 0; i < n; ++i) e.dupeposts[i] = pool_number(pick(s_.dupe_pool));
      e.dupesgot = static_cast<std::int16_t>(n);
    }
    if (s_.text_one_in > 0) {
      fill(e.subreqs, e.subsgot, "1/", index);
      fill(e.errormsg, e.errorsgot, "-4/", index);
      fill(e.gotfile, e.filesgot, "F", index);
    }
    if (s_.odd_counts && pick(4) == 0) {
      static constexpr std::int16_t kOdd[] = {-1, -32768, 21, 26, 51, 32767};
      std::int16_t* counts[] = {&e.numnodes, &e.dupesgot, &e.subsgot, &e.errorsgot, &e.filesgot};
      *counts[pick(5)] = kOdd[pick(6)];
    }
    return e;
  }

  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

 private:
  // The whole array filled, so that a count past what was drawn still
  // brings texts; one in five longer than its field.
  template <std::size_t L, std::size_t N>
  void fill(char (&texts)[L][N], std::int16_t& count, const char* prefix, int index) {
    for (std::size_t i = 0; i < L; ++i) {
      if (i % 5 == 4) {
        std::memset(texts[i], 'x', N - 1);
        texts[i][N - 1] = '\0';
      } else {
        std::snprintf(texts[i], N, "%s%d.%zu\n", prefix, index, i);
      }
    }
    count = pick(s_.text_one_in) == 0 ? static_cast<std::int16_t>(1 + pick(static_cast<int>(L)))
                                      : std::int16_t{0};
  }

  const Scenario& s_;
  std::mt19937 rng_;
};

std::vector<net_struct> entries_of(const Scenario& s) {
  Draw draw(s);
  std::vector<net_struct> entries;
  for (int i = 0; i < s.entries; ++i) entries.push_back(draw.entry(i));
  return entries;
}

TEST(Accumulation, OneEntryAfterAnotherKeepsDropsAndCountsAsThePlainWay) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    total_struct got;
    std::memset(&got, 0x5A, sizeof got);
    total_struct want{};
    TotalsAccumulator sums(got);
    const std::vector<net_struct> entries = entries_of(s);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      sums.add(entries[i]);
      add_plainly(want, entries[i]);
      ASSERT_TRUE(same_record(got, want)) << "after entry " << i;
    }
  }
}

// The tables of `t` that are full, as a range's part is told them.
unsigned full_tables(const total_struct& t, TotalsPart::NodeTable& nodes) {
  unsigned full = (t.filesgot >= kestravo::kMaxTotalFiles ? TotalsPart::kFiles : 0u) |
                  (t.errorsgot >= kestravo::kMaxTotalErrors ? TotalsPart::kErrors : 0u) |
                  (t.subsgot >= kestravo::kMaxTotalSubreqs ? TotalsPart::kSubreqs : 0u);
  if (t.numnodes >= kMaxTotalNodes) {
    std::copy_n(t.nodes, nodes.size(), nodes.begin());
    full |= TotalsPart::kNodes;
  }
  return full;
}

// Ranges cut at random points; each part after the first is told which
// tables the totals hold full before it is joined (at a random entry of its
// range, none at all too), as the ranged read tells them.
TEST(Accumulation, RangesJoinedInOrderKeepDropAndCountAsThePlainWay) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    const std::vector<net_struct> entries = entries_of(s);
    total_struct want{};
    for (const net_struct& e : entries) add_plainly(want, e);
    std::mt19937 rng(s.seed * 31 + 7);
    for (int plan = 0; plan < 20; ++plan) {
      total_struct got{};
      TotalsAccumulator sums(got);
      std::size_t from = 0;
      std::string cuts;
      while (from < entries.size()) {
        const std::size_t to = std::min(entries.size(), from + 1 + rng() % (entries.size() / 3));
        const std::size_t told_at = from + rng() % (to - from + 1);
        TotalsPart part;
        for (std::size_t i = from; i <= to; ++i) {
          if (i == told_at && from > 0) {
            TotalsPart::NodeTable nodes{};
            const unsigned full = full_tables(got, nodes);
            part.settle(full, nodes);
          }
          if (i < to) part.add(entries[i]);
        }
        sums.add_part(part);
        cuts += " " + std::to_string(from) + ".." + std::to_string(to);
        from = to;
      }
      ASSERT_TRUE(same_record(got, want)) << "cut as" << cuts;
    }
  }
}

// Adds `e` to the record `got` resumed, and to a copy of it the plain way:
// the two must agree.
void expect_resumed_add_as_plain(total_struct& got, const net_struct& e) {
  total_struct want = got;
  TotalsAccumulator(got, TotalsAccumulator::Resume{}).add(e);
  add_plainly(want, e);
  EXPECT_TRUE(same_record(got, want));
}

// Nodes past the table's count hold whatever they held: never found there,
// a node there is put last instead.
TEST(Accumulation, NodeOnlyPastTheTablesCountIsPutLast) {
  for (const std::uint16_t node : {std::uint16_t{0}, std::uint16_t{7}, std::uint16_t{65535}}) {
    SCOPED_TRACE(node);
    total_struct got{};
    TotalsAccumulator(got).add(net_struct{});
    got.numnodes = 3;
    std::fill(got.nodes, got.nodes + kMaxTotalNodes, node);
    got.nodes[0] = 1;
    got.nodes[1] = 2;
    got.nodes[2] = 3;
    net_struct e{};
    e.nodes[0] = node;
    e.nodemsg[0] = 5;
    e.nodek[0] = 6;
    e.numnodes = 1;
    expect_resumed_add_as_plain(got, e);
    EXPECT_EQ(got.numnodes, 4);
  }
}

// A subtype or a node marked as dropped before is told apart by its mark
// only once its table is full: with room left it is put last, as the plain
// way does, whatever the record it is added to says.
TEST(Accumulation, ItemMarkedDroppedIsKeptWhileItsTableHasRoom) {
  for (const int held : {0, 3, kestravo::kMaxTotalDupes - 1, kestravo::kMaxTotalDupes,
                         kMaxTotalNodes - 1, kMaxTotalNodes}) {
    SCOPED_TRACE(held);
    total_struct got{};
    TotalsAccumulator(got).add(net_struct{});
    for (int i = 0; i < std::min(held, kestravo::kMaxTotalDupes); ++i)
      got.dupeposts[got.dupesgot++] = static_cast<std::uint16_t>(100 + i);
    for (int i = 0; i < std::min(held, kMaxTotalNodes); ++i)
      got.nodes[got.numnodes++] = static_cast<std::uint16_t>(100 + i);
    for (std::uint64_t* seen : {got.dupes_dropped_seen, got.nodes_dropped_seen}) {
      seen[0] = std::uint64_t{1} << 7;
      seen[1] = std::uint64_t{1} << (100 - 64);
    }
    got.dupes_dropped = got.nodes_dropped = 1;
    net_struct e{};
    for (const std::uint16_t item : {7, 100, 8}) {
      e.dupeposts[e.dupesgot++] = item;
      e.nodes[e.numnodes] = item;
      e.nodemsg[e.numnodes] = item + 1;
      e.nodek[e.numnodes] = item + 2;
      ++e.numnodes;
    }
    expect_resumed_add_as_plain(got, e);
  }
}

TEST(NodePosition, FindsTheFirstOfTheCountedNodesOnly) {
  const std::uint16_t looked_for[] = {0, 1, 0x7fff, 0x8000, 0xffff};
  for (const std::uint16_t node : looked_for) {
    for (int count = 0; count <= kMaxTotalNodes; ++count) {
      for (int at = -1; at < kMaxTotalNodes; ++at) {
        // The others differ from it in one bit or in every bit.
        std::uint16_t nodes[kMaxTotalNodes];
        for (int i = 0; i < kMaxTotalNodes; ++i)
          nodes[i] = static_cast<std::uint16_t>(i % 2 == 0 ? node ^ (1u << (i % 16)) : ~node);
        if (at >= 0) {
          nodes[at] = node;
          // A later copy is never the one found.
          if (at + 3 < kMaxTotalNodes) nodes[at + 3] = node;
        }
        const int want = at >= 0 && at < count ? at : -1;
        EXPECT_EQ(kestravo::node_position(nodes, count, node), want)
            << "node " << node << " at " << at << " of " << count;
      }
    }
  }
}

}  // namespace
