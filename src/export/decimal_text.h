// SPDX-License-Identifier: MIT
// The decimal text of a number, put into a buffer at once, two digits at a
// time: the report writes several for every call of a log.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestravo {

// The most bytes put_decimal puts: a sign and 19 digits.
constexpr std::size_t kMostDecimalBytes = 20;

// Puts the decimal text of `n` ("-" and its digits where it is negative)
// at `to`, which has room for kMostDecimalBytes; returns its size.
inline std::size_t put_decimal(char* to, std::int64_t n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  std::size_t sign = 0;
  std::uint64_t rest = static_cast<std::uint64_t>(n);
  if (n < 0) {
    to[sign++] = '-';
    rest = 0 - rest;
  }
  // The count of digits from the count of bits (log10 2 is about
  // 1233 / 4096), one more where the number reaches the next power of ten;
  // a 64-bit number's magnitude has 19 digits at most.
  static constexpr std::uint64_t kPowers[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000u};
  const auto bits = static_cast<std::size_t>(std::bit_width(rest | 1));
  const std::size_t below = bits * 1233 >> 12;
  const std::size_t digits = below + ((rest | 1) >= kPowers[below] ? 1 : 0);
  char* end = to + sign + digits;
  while (rest >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (rest >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * rest, 2);
  } else {
    *--end = static_cast<char>('0' + rest);
  }
  return sign + digits;
}

}  // namespace kestravo
