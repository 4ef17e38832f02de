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
// each and lowest first, whether the set still lists them or has mapped
// them: it lists those of its first adds, repeats counted.
TEST(NumberSet, HoldsEachNumberOnceLowestFirstListedOrMapped) {
  struct Case {
    const char* name;
    std::size_t adds;
    std::size_t distinct;  // numbers among them, each added in turn
    bool mapped;
  };
  constexpr std::size_t kListed = NumberSet::kMostListed;
  const Case cases[] = {
      {"none", 0, 1, false},
      {"one", 1, 1, false},
      {"as many adds as are listed, all distinct", kListed, kListed, false},
      {"as many adds as are listed, with repeats", kListed, 5, false},
      {"one add more, a repeat", kListed + 1, 5, true},
      {"one add more, distinct", kListed + 1, kListed + 1, true},
      {"every number", 65536, 65536, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberSet set;
    std::set<std::uint16_t> want;
    const auto number = [](std::size_t i) {
      return static_cast<std::uint16_t>(65535 - i * 40503u);
    };
    for (std::size_t i = 0; i < c.adds; ++i) {
      set.add(number(i % c.distinct));
      want.insert(number(i % c.distinct));
    }
    EXPECT_EQ(set.empty(), c.adds == 0);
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
