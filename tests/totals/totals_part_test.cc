// SPDX-License-Identifier: MIT
// Ranges of entries summed apart and merged in order must give exactly the
// totals of adding every entry in order, wherever the ranges are cut.
#include "totals/totals_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "totals/expect_totals.h"
#include "totals/totals_accumulator.h"

namespace {

using kestravo::net_struct;
using kestravo::total_struct;
using kestravo::TotalsAccumulator;
using kestravo::TotalsPart;
using testing_support::node_rows;
using testing_support::same_totals;

// A hand-made entry, a field at a time.
class Entry {
 public:
  Entry& amounts(std::int16_t sent, std::int16_t rcvd, std::int32_t totalmsg, std::int32_t totalk,
                 std::int32_t localmsg, std::int32_t localk) {
    e_.sent = sent;
    e_.rcvd = rcvd;
    e_.totalmsg = totalmsg;
    e_.totalk = totalk;
    e_.localmsg = localmsg;
    e_.localk = localk;
    return *this;
  }
  Entry& node(std::uint16_t number, std::int32_t msgs, std::int32_t k) {
    e_.nodes[e_.numnodes] = number;
    e_.nodemsg[e_.numnodes] = msgs;
    e_.nodek[e_.numnodes] = k;
    ++e_.numnodes;
    return *this;
  }
  Entry& dupe(std::uint16_t subtype) {
    e_.dupeposts[e_.dupesgot++] = subtype;
    return *this;
  }
  Entry& file(const char* text) {
    kestravo::copy_text(e_.gotfile[e_.filesgot++], text);
    return *this;
  }
  // Every count set to `count`: below 0, which brings nothing.
  Entry& counts(std::int16_t count) {
    e_.filesgot = e_.errorsgot = e_.subsgot = e_.numnodes = e_.dupesgot = count;
    return *this;
  }
  operator net_struct() const { return e_; }

 private:
  net_struct e_{};
};

// What random entries carry besides their amounts.
struct Mix {
  int nodes = 0;  // distinct node numbers drawn from; 0 for no node lines
  int dupes = 0;  // distinct subtypes drawn from; 0 for none
  bool texts = false;
};

class RandomEntries {
 public:
  explicit RandomEntries(unsigned seed) : rng_(seed) {}

  std::vector<net_struct> make(int count, const Mix& mix) {
    std::vector<net_struct> entries;
    for (int i = 0; i < count; ++i) entries.push_back(entry(i, mix));
    return entries;
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  // Half the amounts are where sums pass the 16-bit range or a 'T' marks them.
  std::int16_t amount() {
    static constexpr std::int16_t kEdges[] = {32767, -32768, -1, 0, 1, 32766, -32767};
    if (pick(2) == 0) return kEdges[pick(std::size(kEdges))];
    return static_cast<std::int16_t>(pick(65536) - 32768);
  }

  // Pool numbers spread over the whole range, 0 and 65535 among them.
  static std::uint16_t pool_number(int j) {
    if (j == 1) return 65535;
    return static_cast<std::uint16_t>(j * 997);
  }

  // The first `count` texts of a table, distinct, one in seven longer than
  // its field.
  template <std::size_t M, std::size_t N>
  void fill(char (&table)[M][N], std::int16_t& got, const char* prefix, int entry) {
    int count = pick(static_cast<int>(M) + 1);
    for (int i = 0; i < count; ++i) {
      if (i % 7 == 6) {
        std::string longer(N + 5, prefix[0]);
        kestravo::copy_text(table[i], longer.c_str());
      } else {
        std::snprintf(table[i], N, "%s%d.%d\n", prefix, entry, i);
      }
    }
    got = static_cast<std::int16_t>(count);
  }

  net_struct entry(int index, const Mix& mix) {
    Entry e;
    e.amounts(amount(), amount(), amount(), amount(), amount(), amount());
    if (mix.nodes > 0) {
      for (int n = pick(7); n > 0; --n) e.node(pool_number(pick(mix.nodes)), amount(), amount());
    }
    net_struct r = e;
    if (mix.dupes > 0) {
      for (int n = pick(kestravo::kMaxDupes + 1); n > 0; --n) {
        std::uint16_t subtype = pool_number(pick(mix.dupes));
        if (std::find(r.dupeposts, r.dupeposts + r.dupesgot, subtype) == r.dupeposts + r.dupesgot) {
          r.dupeposts[r.dupesgot++] = subtype;
        }
      }
    }
    if (mix.texts) {
      fill(r.gotfile, r.filesgot, "F", index);
      fill(r.errormsg, r.errorsgot, "-4/E", index);
      fill(r.subreqs, r.subsgot, "1/", index);
    }
    return r;
  }

  std::mt19937 rng_;
};

// Entries in the order they are added, drawn from a pool so that a long run
// of the same entries costs little.
struct Sequence {
  std::string name;
  std::vector<net_struct> pool;
  std::vector<std::size_t> order;
  // What adding it all in order reaches, so the sequence is sure to test
  // what its name says.
  bool (*reaches)(const total_struct&);
};

Sequence in_order(std::string name, std::vector<net_struct> entries,
                  bool (*reaches)(const total_struct&)) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < entries.size(); ++i) order.push_back(i);
  return {std::move(name), std::move(entries), std::move(order), reaches};
}

bool reaches_every_table_end(const total_struct& t) {
  return t.nodes_dropped > 0 && t.dupes_dropped > 0 && t.files_dropped > 0 &&
         t.errors_dropped > 0 && t.subreqs_dropped > 0;
}

std::vector<Sequence> sequences() {
  std::vector<Sequence> all;
  all.push_back(
      in_order("amounts at the 16-bit limits and -1",
               {Entry().amounts(32767, 32767, 32767, 32767, 32767, 32767).node(1, 32767, 32767),
                Entry().amounts(-1, -1, -1, -1, -1, -1).node(1, -1, -1).node(2, -32768, -1),
                Entry()
                    .amounts(-32768, -32768, -32768, -32768, -32768, -32768)
                    .node(2, -32768, -32768)
                    .node(1, 32767, -32768),
                Entry().amounts(32767, -1, -32768, 0, 1, 32766).node(3, -1, 32767), Entry(),
                Entry()
                    .amounts(-1, 32767, -1, 32767, -1, 32767)
                    .node(1, 32767, 32767)
                    .node(1, 32767, 32767)},
               [](const total_struct& t) { return t.nodemsg[0] > 32767 && t.nodek[1] < -32768; }));
  all.push_back(in_order("nodes past the table, repeating before and after it fills",
                         RandomEntries(1).make(30, {.nodes = 35}),
                         [](const total_struct& t) { return t.nodes_dropped > 0; }));
  all.push_back(in_order("subtypes past the table", RandomEntries(2).make(30, {.dupes = 25}),
                         [](const total_struct& t) { return t.dupes_dropped > 0; }));
  all.push_back(in_order("texts past every capacity", RandomEntries(3).make(30, {.texts = true}),
                         [](const total_struct& t) {
                           return t.files_dropped > 0 && t.errors_dropped > 0 &&
                                  t.subreqs_dropped > 0;
                         }));
  all.push_back(in_order("everything at once",
                         RandomEntries(4).make(60, {.nodes = 40, .dupes = 30, .texts = true}),
                         reaches_every_table_end));
  // Between full entries, so that a count below 0 taken for more than
  // nothing would show in what is kept or dropped.
  std::vector<net_struct> below_zero;
  for (const net_struct& e : RandomEntries(5).make(20, {.nodes = 30, .dupes = 20, .texts = true})) {
    below_zero.push_back(e);
    below_zero.push_back(Entry().counts(below_zero.size() % 4 == 1 ? -3 : -32768));
  }
  all.push_back(
      in_order("counts below zero bring nothing", std::move(below_zero), reaches_every_table_end));

  // 70000 entries at the 16- and 32-bit limits: every sum passes the 32-bit
  // range, one way or the other, and keeps its value in 64 bits.
  Sequence wrapping{
      "sums that pass the 32-bit range",
      {Entry()
           .amounts(32767, -32768, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN)
           .node(9, INT32_MAX, INT32_MIN),
       Entry().amounts(-1, -1, -1, -1, -1, -1).node(9, -1, -1)},
      {},
      [](const total_struct& t) {
        return t.sent > INT32_MAX && t.rcvd < INT32_MIN && t.totalmsg > INT32_MAX &&
               t.totalk < INT32_MIN && t.nodemsg[0] > INT32_MAX && t.nodek[0] < INT32_MIN;
      }};
  for (std::size_t i = 0; i < 70000; ++i) wrapping.order.push_back(i % 1000 == 999 ? 1 : 0);
  all.push_back(std::move(wrapping));
  return all;
}

// A range of the sequence, added entry by entry or summed apart as a part.
struct Segment {
  std::size_t begin;
  std::size_t end;
  bool as_part;
};
using Plan = std::vector<Segment>;

std::string describe(const Plan& plan) {
  std::string s;
  for (const Segment& g : plan) {
    s += (g.as_part ? " part " : " entries ") + std::to_string(g.begin) + ".." +
         std::to_string(g.end);
  }
  return s;
}

// Cuts at every point of a short sequence; for any length, cuts at random
// points from a fixed seed, empty ranges included, ranges summed apart and
// single entries mixed.
std::vector<Plan> plans_for(std::size_t n) {
  std::vector<Plan> plans{{{0, n, true}}};
  constexpr std::size_t kShort = 100;
  if (n <= kShort) {
    Plan each;
    for (std::size_t i = 0; i < n; ++i) each.push_back({i, i + 1, true});
    plans.push_back(each);
    for (std::size_t i = 0; i <= n; ++i) {
      plans.push_back({{0, i, true}, {i, n, true}});
      plans.push_back({{0, i, false}, {i, n, true}});
      plans.push_back({{0, i, true}, {i, n, false}});
    }
  }
  std::mt19937 rng(20240611);
  int random_plans = n <= kShort ? 300 : 8;
  for (int p = 0; p < random_plans; ++p) {
    std::vector<std::size_t> cuts{0, n};
    for (int c = static_cast<int>(rng() % 7); c > 0; --c) cuts.push_back(rng() % (n + 1));
    std::sort(cuts.begin(), cuts.end());
    Plan plan;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
      plan.push_back({cuts[i], cuts[i + 1], rng() % 3 != 0});
    plans.push_back(plan);
  }
  return plans;
}

total_struct totals_by(const Sequence& s, const Plan& plan) {
  total_struct t{};
  TotalsAccumulator sums(t);
  for (const Segment& g : plan) {
    if (g.as_part) {
      TotalsPart part;
      for (std::size_t i = g.begin; i < g.end; ++i) part.add(s.pool[s.order[i]]);
      sums.add_part(part);
    } else {
      for (std::size_t i = g.begin; i < g.end; ++i) sums.add(s.pool[s.order[i]]);
    }
  }
  return t;
}

total_struct added_in_order(const std::vector<net_struct>& entries) {
  total_struct t{};
  TotalsAccumulator sums(t);
  for (const net_struct& e : entries) sums.add(e);
  return t;
}

TEST(TotalsPart, RangesSummedApartMergeIntoTheTotalsOfAddingEveryEntryInOrder) {
  for (const Sequence& s : sequences()) {
    SCOPED_TRACE(s.name);
    const total_struct direct = totals_by(s, {{0, s.order.size(), false}});
    ASSERT_TRUE(s.reaches(direct));
    for (const Plan& plan : plans_for(s.order.size())) {
      testing::AssertionResult same = same_totals(totals_by(s, plan), direct);
      EXPECT_TRUE(same) << "cut as" << describe(plan);
      if (!same) break;  // the first plan that fails says enough
    }
  }
}

// The totals of `before` added entry by entry, then of each group as a part.
total_struct merged(const std::vector<net_struct>& before,
                    const std::vector<std::vector<net_struct>>& ranges) {
  total_struct t{};
  TotalsAccumulator sums(t);
  for (const net_struct& e : before) sums.add(e);
  for (const std::vector<net_struct>& entries : ranges) {
    TotalsPart part;
    for (const net_struct& e : entries) part.add(e);
    sums.add_part(part);
  }
  return t;
}

std::vector<net_struct> joined(const std::vector<net_struct>& before,
                               const std::vector<std::vector<net_struct>>& ranges) {
  std::vector<net_struct> all = before;
  for (const std::vector<net_struct>& entries : ranges)
    all.insert(all.end(), entries.begin(), entries.end());
  return all;
}

net_struct nodes_from(std::uint16_t first, std::uint16_t last) {
  Entry e;
  for (std::uint16_t n = first; n <= last; ++n) e.node(n, 1, 1);
  return e;
}

TEST(TotalsPart, NodeDroppedInOnePartAndSeenAgainInTheNextCountsOnce) {
  struct Case {
    const char* name;
    std::vector<net_struct> before;
    std::vector<std::vector<net_struct>> ranges;
  };
  // Node 3 is in the table and merges; 21 finds it full, in the first part
  // and again in the second; 22 is new in the second.
  const Case cases[] = {
      {"table full before the first range",
       {nodes_from(1, 20)},
       {{Entry().node(21, 5, 5).node(3, 10, 20)},
        {Entry().node(21, 7, 7), Entry().node(22, 1, 1).node(21, 1, 1)}}},
      {"table fills inside the first part",
       {},
       {{nodes_from(1, 10), nodes_from(11, 20), Entry().node(21, 5, 5).node(3, 10, 20)},
        {Entry().node(21, 7, 7), Entry().node(22, 1, 1).node(21, 1, 1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    total_struct t = merged(c.before, c.ranges);
    EXPECT_TRUE(same_totals(t, added_in_order(joined(c.before, c.ranges))));
    EXPECT_EQ(t.numnodes, 20);
    EXPECT_EQ(t.nodes_dropped, 2);
    EXPECT_EQ(node_rows(t)[2], std::make_tuple(std::uint16_t{3}, 11, 21));
    for (int i = 0; i < t.numnodes; ++i) EXPECT_LT(t.nodes[i], 21);
  }
}

TEST(TotalsPart, NodeInTheTotalsBeforehandTakesTheAmountsOfLaterRanges) {
  const std::vector<net_struct> before{Entry().node(5, 10, 100).node(6, 1, 1)};
  const std::vector<std::vector<net_struct>> ranges{
      {Entry().node(7, 2, 2).node(5, 32767, -1), Entry().node(5, 32767, -32768)},
      {},
      {Entry().node(5, -1, 32767)}};
  total_struct t = merged(before, ranges);
  EXPECT_TRUE(same_totals(t, added_in_order(joined(before, ranges))));
  using Row = std::tuple<std::uint16_t, std::int32_t, std::int32_t>;
  EXPECT_EQ(node_rows(t),
            (std::vector<Row>{
                {5, 10 + 32767 + 32767 - 1, 100 - 1 - 32768 + 32767}, {6, 1, 1}, {7, 2, 2}}));
}

// A part told which tables of the totals will be full when it is joined
// keeps only what can still reach them (texts counted, nodes of the node
// table by number and amount), wherever in its range it is told: merged
// after the entries that filled them, or as the first range settled on the
// nodes it fills the table with itself, it gives the totals of every entry in order.
TEST(TotalsPart, SettledOnTheTablesItJoinsFullMergesAsIfAllWereKept) {
  constexpr unsigned kAll =
      TotalsPart::kNodes | TotalsPart::kFiles | TotalsPart::kErrors | TotalsPart::kSubreqs;
  const std::vector<net_struct> before =
      RandomEntries(6).make(80, {.nodes = 30, .dupes = 20, .texts = true});
  const std::vector<net_struct> range =
      RandomEntries(7).make(50, {.nodes = 60, .dupes = 40, .texts = true});
  const total_struct filled = added_in_order(before);
  TotalsPart first;
  for (const net_struct& e : before) first.add(e);
  TotalsPart::NodeTable table{};
  ASSERT_EQ(first.fills(table), kAll);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), filled.nodes));
  const total_struct want = added_in_order(joined(before, {range}));
  ASSERT_TRUE(want.nodes_dropped > filled.nodes_dropped &&
              want.errors_dropped > filled.errors_dropped);

  for (unsigned tables : {unsigned{TotalsPart::kNodes}, kAll & ~TotalsPart::kNodes, kAll}) {
    for (std::size_t settle_at : {0u, 1u, 25u, 50u}) {
      SCOPED_TRACE("tables " + std::to_string(tables) + " settled before entry " +
                   std::to_string(settle_at));
      total_struct t{};
      TotalsAccumulator sums(t);
      for (const net_struct& e : before) sums.add(e);
      TotalsPart part;
      for (std::size_t i = 0; i <= range.size(); ++i) {
        if (i == settle_at) part.settle(tables, table);
        if (i < range.size()) part.add(range[i]);
      }
      EXPECT_EQ(part.settled(), tables);
      if (tables & TotalsPart::kNodes) {
        EXPECT_LE(part.nodes().in_order().size(), table.size());
      }
      if (tables & TotalsPart::kErrors) {
        EXPECT_TRUE(part.errors().kept().empty());
      }
      sums.add_part(part);
      EXPECT_TRUE(same_totals(t, want));
    }
  }

  TotalsPart own;
  for (const net_struct& e : before) {
    own.add(e);
    TotalsPart::NodeTable nodes{};
    own.settle(own.fills(nodes) & TotalsPart::kNodes, nodes);
  }
  EXPECT_EQ(own.settled(), TotalsPart::kNodes);
  total_struct t{};
  TotalsAccumulator(t).add_part(own);
  EXPECT_TRUE(same_totals(t, filled));
}

TEST(TotalsPart, EmptyPartChangesNothing) {
  const std::vector<net_struct> before{
      Entry().amounts(3, 4, 5, 6, 7, 8).node(5, 1, 2).dupe(9).file("A.ZIP\n")};
  EXPECT_TRUE(same_totals(merged(before, {{}, {}}), added_in_order(before)));
  EXPECT_TRUE(same_totals(merged({}, {{}}), added_in_order({})));
}

}  // namespace

namespace {

// A copy of the record of the first entries, taken up again and given the
// rest, ends as one accumulation of them all: the record alone carries the
// accumulation, what it dropped included.
TEST(TotalsAccumulator, GoesOnFromACopyOfItsRecordAsIfNeverStopped) {
  for (const Sequence& s : sequences()) {
    SCOPED_TRACE(s.name);
    const std::size_t n = s.order.size();
    const total_struct direct = totals_by(s, {{0, n, false}});
    std::vector<std::size_t> cuts{0, n / 3, n / 2, n - n / 4, n};
    if (n <= 100)
      for (std::size_t i = 0; i <= n; ++i) cuts.push_back(i);
    for (std::size_t cut : cuts) {
      const total_struct first = totals_by(s, {{0, cut, false}});
      total_struct copy = first;
      TotalsAccumulator sums(copy, TotalsAccumulator::Resume{});
      for (std::size_t i = cut; i < n; ++i) sums.add(s.pool[s.order[i]]);
      testing::AssertionResult same = same_totals(copy, direct);
      EXPECT_TRUE(same) << "taken up again after " << cut;
      if (!same) break;
    }
  }
}

}  // namespace

namespace {

// A record whose counts say more than its arrays hold (a hand-made record,
// a corrupted one) is summed as far as its arrays go, by an accumulation
// and by a part alike; nothing past an array is read.
TEST(TotalsOfOneEntry, TakeCountsWithinTheEntrysOwnArrays) {
  net_struct full = Entry().amounts(1, 2, 3, 4, 5, 6);
  for (std::size_t i = 0; i < std::size(full.nodes); ++i) {
    full.nodes[i] = static_cast<std::uint16_t>(100 + i);
    full.nodemsg[i] = 1;
    full.nodek[i] = 2;
  }
  for (std::size_t i = 0; i < std::size(full.dupeposts); ++i)
    full.dupeposts[i] = static_cast<std::uint16_t>(i + 1);
  for (std::size_t i = 0; i < std::size(full.gotfile); ++i)
    kestravo::copy_text(full.gotfile[i], ("F" + std::to_string(i) + ".ZIP").c_str());
  for (std::size_t i = 0; i < std::size(full.errormsg); ++i)
    kestravo::copy_text(full.errormsg[i], ("E" + std::to_string(i)).c_str());
  for (std::size_t i = 0; i < std::size(full.subreqs); ++i)
    kestravo::copy_text(full.subreqs[i], ("S" + std::to_string(i)).c_str());
  full.numnodes = static_cast<std::int16_t>(std::size(full.nodes));
  full.dupesgot = static_cast<std::int16_t>(std::size(full.dupeposts));
  full.filesgot = static_cast<std::int16_t>(std::size(full.gotfile));
  full.errorsgot = static_cast<std::int16_t>(std::size(full.errormsg));
  full.subsgot = static_cast<std::int16_t>(std::size(full.subreqs));
  net_struct over = full;
  over.numnodes = over.dupesgot = over.filesgot = over.errorsgot = over.subsgot = 1000;
  const total_struct want = added_in_order({full});
  EXPECT_TRUE(same_totals(added_in_order({over}), want));
  EXPECT_TRUE(same_totals(merged({}, {{over}}), want));
}

}  // namespace
