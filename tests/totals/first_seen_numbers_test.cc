// SPDX-License-Identifier: MIT
#include "totals/first_seen_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using kestravo::FirstSeenNumbers;

TEST(FirstSeenNumbers, KeepsOrderOfFirstAppearanceAndFindsRepeats) {
  struct Step {
    std::uint16_t number;
    std::size_t position;
    bool fresh;
  };
  // 0 and 65535 stand among the steps because a table that marked free slots with either value
  // would lose it. A repeat returns its first position and uses up none: 12 gets 3 although it is
  // the fifth lookup.
  const Step steps[] = {{7, 0, true},  {0, 1, true},  {65535, 2, true},  {7, 0, false},
                        {12, 3, true}, {0, 1, false}, {65535, 2, false}, {12, 3, false}};
  FirstSeenNumbers seen;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.number);
    FirstSeenNumbers::Found found = seen.find_or_add(s.number);
    EXPECT_EQ(found.position, s.position);
    EXPECT_EQ(found.fresh, s.fresh);
  }
  EXPECT_EQ(seen.in_order(), (std::vector<std::uint16_t>{7, 0, 65535, 12}));
}

// Every 16-bit number, scrambled, through every growth of the table.
TEST(FirstSeenNumbers, HoldsEveryNumber) {
  // The multiplier is odd, so modulo 65536 different i below 65536 give different numbers: 0 gives
  // 17, 1 gives 40520. A repeat here would make the first loop's check for fresh fail.
  auto scrambled = [](std::size_t i) { return static_cast<std::uint16_t>(i * 40503u + 17u); };
  constexpr std::size_t kAll = 65536;
  FirstSeenNumbers seen;
  for (std::size_t i = 0; i < kAll; ++i) {
    FirstSeenNumbers::Found found = seen.find_or_add(scrambled(i));
    ASSERT_TRUE(found.fresh) << i;
    ASSERT_EQ(found.position, i);
  }
  // The second round shows that positions given out early are still found after all the later
  // additions.
  for (std::size_t i = 0; i < kAll; ++i) {
    FirstSeenNumbers::Found found = seen.find_or_add(scrambled(i));
    ASSERT_FALSE(found.fresh) << i;
    ASSERT_EQ(found.position, i);
  }
  ASSERT_EQ(seen.in_order().size(), kAll);
  EXPECT_EQ(seen.in_order()[1], scrambled(1));
}

}  // namespace
