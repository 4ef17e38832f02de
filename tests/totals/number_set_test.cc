// SPDX-License-Identifier: MIT
#include "totals/number_set.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using kestravo::NumberSet;

std::vector<std::uint16_t> held(const NumberSet& set) {
  std::vector<std::uint16_t> numbers;
  set.for_each([&numbers](std::uint16_t n) { numbers.push_back(n); });
  return numbers;
}

// Numbers added in a scrambled order, with repeats, are given back once
// each and lowest first, whether the set still lists them or has mapped them.
TEST(NumberSet, HoldsEachNumberOnceLowestFirstListedOrMapped) {
  struct Case {
    const char* name;
    std::size_t distinct;
    bool mapped;
  };
  const Case cases[] = {
      {"none", 0, false},
      {"one", 1, false},
      {"as many as are listed", NumberSet::kMostListed, false},
      {"one more than are listed", NumberSet::kMostListed + 1, true},
      {"every number", 65536, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberSet set;
    std::set<std::uint16_t> want;
    const auto number = [](std::size_t i) {
      return static_cast<std::uint16_t>(65535 - i * 40503u);
    };
    for (std::size_t i = 0; i < c.distinct; ++i) {
      set.add(number(i));
      set.add(number(i / 2));  // one seen already
      want.insert(number(i));
    }
    EXPECT_EQ(set.empty(), c.distinct == 0);
    EXPECT_EQ(set.mapped(), c.mapped);
    EXPECT_EQ(held(set), std::vector<std::uint16_t>(want.begin(), want.end()));
  }
}

TEST(NumberSet, HoldsTheLowestAndHighestNumbers) {
  for (const bool mapped : {false, true}) {
    SCOPED_TRACE(mapped);
    NumberSet set;
    if (mapped)
      for (std::uint16_t n = 1; n <= NumberSet::kMostListed; ++n)
        set.add(static_cast<std::uint16_t>(n * 7));
    set.add(65535);
    set.add(0);
    ASSERT_EQ(set.mapped(), mapped);
    const std::vector<std::uint16_t> numbers = held(set);
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_EQ(numbers.back(), 65535);
    EXPECT_EQ(numbers.size(), mapped ? NumberSet::kMostListed + 2 : 2u);
  }
}

}  // namespace
