// SPDX-License-Identifier: MIT
// The decimal text of a number, put into a buffer at once, two digits at a
// time: the report writes several for every call of a log.
#pragma once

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
  // A 64-bit number's magnitude has 19 digits at most.
  std::size_t digits = 1;
  for (std::uint64_t bound = 10; digits < 19 && rest >= bound; bound *= 10) ++digits;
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
