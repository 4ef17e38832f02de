// SPDX-License-Identifier: MIT
#include "export/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

namespace {

// Every number below 10^6, and numbers drawn up to 10^9, as std::to_string
// writes them, the room after them in the buffer left as it was.
TEST(DecimalText, SmallNumbersAsToStringWritesThem) {
  std::vector<std::int64_t> numbers;
  for (std::int64_t n = 0; n < 1000000; ++n) numbers.push_back(n);
  std::uint32_t x = 7;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    numbers.push_back(static_cast<std::int64_t>(x % 1000000000u));
    numbers.push_back(-static_cast<std::int64_t>(x % 100000000u));
  }
  for (std::int64_t n : numbers) {
    char text[kestravo::kMostDecimalBytes];
    std::memset(text, ' ', sizeof text);
    const std::size_t size = kestravo::put_decimal(text, n);
    ASSERT_EQ(std::string(text, size), std::to_string(n)) << n;
    for (std::size_t i = size; i < sizeof text; ++i) ASSERT_EQ(text[i], ' ') << n;
  }
}

}  // namespace
