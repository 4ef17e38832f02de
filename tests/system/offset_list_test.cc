// SPDX-License-Identifier: MIT
// The compact list of increasing offsets gives back every offset exactly,
// also past 4 GiB, past several 4 GiB at once and on the boundaries.
#include "system/offset_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

struct OffsetsCase {
  const char* name;
  std::vector<std::int64_t> offsets;
};

void PrintTo(const OffsetsCase& c, std::ostream* os) { *os << c.name; }

class OffsetListKeeps : public ::testing::TestWithParam<OffsetsCase> {};

TEST_P(OffsetListKeeps, EveryOffsetExactly) {
  platform::OffsetList list;
  for (std::int64_t offset : GetParam().offsets) list.push_back(offset);
  ASSERT_EQ(list.size(), GetParam().offsets.size());
  EXPECT_EQ(list.values(), GetParam().offsets);
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], GetParam().offsets[i]) << i;
  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back(7);
  EXPECT_EQ(list[0], 7) << "a list cleared starts again below 4 GiB";
}

// A list restarted holds the offsets given after, whatever it held before:
// the pass of a log restarts its list of starts many times.
TEST_P(OffsetListKeeps, EveryOffsetAfterARestart) {
  const std::vector<std::int64_t>& all = GetParam().offsets;
  platform::OffsetList list;
  for (std::int64_t offset : all) list.push_back(offset);
  list.restart();
  EXPECT_TRUE(list.empty());
  list.push_back(3);
  list.push_back(k4GiB + 3);
  EXPECT_EQ(list.values(), (std::vector<std::int64_t>{3, k4GiB + 3}));
  list.restart();
  for (std::int64_t offset : all) list.push_back(offset);
  EXPECT_EQ(list.values(), all);
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], all[i]) << i;
}

// A list made of two appended at every split point is the whole list.
TEST_P(OffsetListKeeps, EveryOffsetWhenAppendedInTwo) {
  const std::vector<std::int64_t>& all = GetParam().offsets;
  for (std::size_t split = 0; split <= all.size(); ++split) {
    platform::OffsetList first;
    platform::OffsetList second;
    for (std::size_t i = 0; i < all.size(); ++i) (i < split ? first : second).push_back(all[i]);
    first.append(second);
    EXPECT_EQ(first.values(), all) << "split at " << split;
  }
}

// Runs of the offsets of one 4 GiB, appended by their low words, make the
// same list; so do the runs cut anywhere (an empty run included).
TEST_P(OffsetListKeeps, EveryOffsetWhenAppendedInRunsOfLowWords) {
  const std::vector<std::int64_t>& all = GetParam().offsets;
  for (std::size_t cut = 0; cut <= all.size(); ++cut) {
    platform::OffsetList list;
    std::vector<std::uint32_t> run;
    std::uint64_t high = 0;
    const auto append = [&] {
      list.append_low_words(high, run.data(), run.size());
      run.clear();
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto offset = static_cast<std::uint64_t>(all[i]);
      if (offset >> 32 != high || i == cut) append();
      high = offset >> 32;
      run.push_back(static_cast<std::uint32_t>(offset));
    }
    append();
    EXPECT_EQ(list.values(), all) << "cut at " << cut;
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], all[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, OffsetListKeeps,
    ::testing::Values(
        OffsetsCase{"empty", {}},
        OffsetsCase{"small", {0, 1, 84, 4096}},
        OffsetsCase{"up_to_the_boundary", {0, k4GiB - 1, k4GiB, k4GiB + 1}},
        OffsetsCase{"starting_past_4_GiB", {k4GiB + 5, k4GiB + 9}},
        OffsetsCase{"several_steps_at_once", {3, 3 * k4GiB + 2, 3 * k4GiB + 2, 7 * k4GiB}},
        OffsetsCase{"one_in_each_4_GiB", {10, k4GiB + 10, 2 * k4GiB + 10, 3 * k4GiB + 10}}),
    [](const ::testing::TestParamInfo<OffsetsCase>& i) { return std::string(i.param.name); });

}  // namespace
