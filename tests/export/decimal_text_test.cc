// SPDX-License-Identifier: MIT
#include "export/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string decimal(std::int64_t n) {
  char text[kestravo::kMostDecimalBytes];
  return std::string(text, kestravo::put_decimal(text, n));
}

// Every number as std::to_string writes it: around each power of ten, where
// a digit more begins, either sign, and the ends of the 64-bit range.
TEST(DecimalText, AsToStringWritesIt) {
  std::vector<std::int64_t> numbers = {0, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max(), -32768, 65535};
  for (std::int64_t power = 1; power <= std::numeric_limits<std::int64_t>::max() / 10; power *= 10)
    for (std::int64_t n : {power - 1, power, power + 1, power * 10 - 1}) {
      numbers.push_back(n);
      numbers.push_back(-n);
    }
  for (std::int64_t n : numbers) EXPECT_EQ(decimal(n), std::to_string(n)) << n;
  EXPECT_EQ(decimal(std::numeric_limits<std::int64_t>::min()).size(), kestravo::kMostDecimalBytes);
}

}  // namespace
