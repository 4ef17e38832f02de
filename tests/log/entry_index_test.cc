// SPDX-License-Identifier: MIT
// What the entry index keeps of the starts noted, and where it says the
// nearest known start of an entry is.
#include "log/entry_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Start = kestravo::EntryIndex::Start;
using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

Pairs kept(const kestravo::EntryIndex& index) {
  Pairs all;
  for (const Start& s : index.kept()) all.emplace_back(s.entry, s.offset);
  return all;
}

// Every 4th entry, and any more than 100 bytes past the last kept.
kestravo::EntryIndex index_of(const std::vector<std::int64_t>& offsets) {
  kestravo::EntryIndex index(4, 100);
  for (std::int64_t o : offsets) index.push_back(o);
  return index;
}

TEST(EntryIndexKeeps, EveryKthEntryAndAnyFarPastTheLastKept) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> offsets;
    Pairs want;
  } cases[] = {
      {"one entry", {7}, {{0, 7}}},
      {"near entries", {0, 10, 20, 30, 40, 50, 60, 70, 80}, {{0, 0}, {4, 40}, {8, 80}}},
      // 101 past the last kept is kept, 100 is not; the count of k goes on
      // by entry number.
      {"far entries", {0, 100, 201, 210, 220, 400}, {{0, 0}, {2, 201}, {4, 220}, {5, 400}}},
      {"beyond 4 GiB", {0, 5'000'000'000, 5'000'000'050}, {{0, 0}, {1, 5'000'000'000}}},
  };
  for (const Case& c : cases) {
    kestravo::EntryIndex index = index_of(c.offsets);
    EXPECT_EQ(kept(index), c.want) << c.name;
    EXPECT_EQ(index.size(), c.offsets.size()) << c.name;
  }
}

// With no byte limit (the largest), only the count keeps entries, however
// far apart they lie.
TEST(EntryIndexKeeps, EveryKthEntryAloneWithNoByteLimit) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  kestravo::EntryIndex index(3, kLargest);
  for (std::int64_t o : {std::int64_t{5}, std::int64_t{1} << 40, std::int64_t{1} << 50,
                         std::int64_t{1} << 60, kLargest - 1})
    index.push_back(o);
  EXPECT_EQ(kept(index), (Pairs{{0, 5}, {3, std::int64_t{1} << 60}}));
  // A part appended keeps its first entry; the count goes on past it.
  kestravo::EntryIndex more(3, kLargest);
  more.push_back(kLargest - 1);
  index.append(more);
  index.push_back(kLargest);
  index.push_back(kLargest);
  EXPECT_EQ(kept(index),
            (Pairs{{0, 5}, {3, std::int64_t{1} << 60}, {5, kLargest - 1}, {6, kLargest}}));
}

// The last entry's own start is always known: a growing log's watch reads
// it again at every look.
TEST(EntryIndexNearest, IsTheLastKeptAtOrBeforeTheEntry) {
  kestravo::EntryIndex index = index_of({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  const std::pair<std::int64_t, std::int64_t> want[] = {
      {0, 0},  {0, 0},  {0, 0},  {0, 0},  {4, 40},  {4, 40},
      {4, 40}, {4, 40}, {8, 80}, {8, 80}, {10, 100}};
  for (std::int64_t e = 0; e < 11; ++e) {
    const Start s = index.nearest(e);
    EXPECT_EQ(std::make_pair(s.entry, s.offset), want[e]) << "entry " << e;
  }
}

TEST(EntryIndexNearest, IsExactInTheRunFoundLastAndReadsOnFromTheStartFound) {
  kestravo::EntryIndex index = index_of({0, 10, 20, 30, 40, 50, 60, 70, 80});
  index.found_run(4, {40, 50, 60});
  for (std::int64_t e = 4; e < 7; ++e) {
    EXPECT_EQ(index.nearest(e).entry, e);
    EXPECT_EQ(index.nearest(e).offset, e * 10);
  }
  EXPECT_EQ(index.nearest(3).entry, 0);  // before the run
  EXPECT_EQ(index.nearest(7).entry, 4);  // after it
  // A start found otherwise, where no start kept is nearer.
  index.found({2, 20});
  EXPECT_EQ(index.nearest(3).entry, 2);
  EXPECT_EQ(index.nearest(2).offset, 20);
  EXPECT_EQ(index.nearest(1).entry, 0);  // behind it
  EXPECT_EQ(index.nearest(7).entry, 4);  // a kept one is nearer
  index.found({7, 70});
  EXPECT_EQ(index.nearest(7).offset, 70);
  EXPECT_EQ(index.nearest(5).offset, 50);  // the run still holds
  index.clear();
  EXPECT_TRUE(index.empty());
  EXPECT_TRUE(index.kept().empty());
  for (std::int64_t o : {5, 15, 25, 35, 45, 55}) index.push_back(o);
  // The run and the start found before are forgotten.
  EXPECT_EQ(index.nearest(3).offset, 5);
  EXPECT_EQ(index.nearest(2).offset, 5);
}

TEST(EntryIndexNextKept, IsTheFirstKeptAfterTheEntryOrTheEnd) {
  kestravo::EntryIndex index = index_of({0, 10, 20, 30, 40, 50, 60});
  EXPECT_EQ(index.next_kept(0).entry, 4);
  EXPECT_EQ(index.next_kept(0).offset, 40);
  EXPECT_EQ(index.next_kept(3).entry, 4);
  EXPECT_EQ(index.next_kept(4).entry, 7);
  EXPECT_EQ(index.next_kept(4).offset, -1);
}

TEST(EntryIndexAppend, NumbersTheEntriesOfTheNextPartOnFromTheLast) {
  kestravo::EntryIndex first = index_of({0, 10, 20, 30, 40, 50});
  kestravo::EntryIndex second = index_of({300, 310, 320, 330, 340});
  first.append(second);
  EXPECT_EQ(first.size(), 11u);
  EXPECT_EQ(kept(first), (Pairs{{0, 0}, {4, 40}, {6, 300}, {10, 340}}));
  EXPECT_EQ(first.nearest(5).entry, 4);
  EXPECT_EQ(first.nearest(9).entry, 6);
  // After a join the count of k and the bytes past the last kept go on
  // from the joined entries: 11 and 13 are not kept, 12 is (a multiple),
  // and so is 14 (more than 100 bytes past 12's).
  for (std::int64_t o : {350, 360, 370, 480}) first.push_back(o);
  EXPECT_EQ(kept(first), (Pairs{{0, 0}, {4, 40}, {6, 300}, {10, 340}, {12, 360}, {14, 480}}));
}

// The last start is known whatever is kept, after a join and after clear.
TEST(EntryIndexLastOffset, IsTheStartOfTheLastEntryNoted) {
  kestravo::EntryIndex index = index_of({0, 10, 20, 30, 40, 50});
  EXPECT_EQ(index.last_offset(), 50);
  EXPECT_EQ(index.last_offset(), 50);
  index.append(index_of({300, 310}));
  EXPECT_EQ(index.last_offset(), 310);
  index.append(kestravo::EntryIndex{});
  EXPECT_EQ(index.last_offset(), 310);
  index.clear();
  EXPECT_EQ(index.last_offset(), -1);
}

}  // namespace
