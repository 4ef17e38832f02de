// SPDX-License-Identifier: MIT
// A run of decimal digits read where it stands, bounded by the end of its
// text: the figures of the usual statistics lines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "log/decimal.h"

namespace kestravo {

// Reads the digits from p up to the first other character or `end`: moves
// p past them and gives their number modulo 2^32 (as a decimal read does),
// or returns false when no digit stands at p or the run passes `end` (p is
// then left anywhere). Eight bytes are loaded at p, wherever the run ends:
// p must be at most `end`, and the text followed by eight readable bytes.
// A run shorter than eight is read at once.
[[gnu::always_inline]] inline bool read_digits(const char*& p, const char* end,
                                               std::uint32_t& value) {
  if constexpr (std::endian::native == std::endian::little) {
    using namespace decimal_words;
    const std::uint64_t t = less_zeros(load(p));
    const std::uint64_t not_digit = first_not_digit(t);
    if (not_digit != 0) {
      // The run's length in bits: 0 to 56.
      const unsigned bits = static_cast<unsigned>(std::countr_zero(not_digit)) & ~7u;
      if (bits == 0) return false;
      value = value_of_eight(t << (64 - bits));
      p += bits / 8;
      return p <= end;
    }
  }
  // Eight digits or more (or a machine of another byte order): one digit
  // at a time.
  const char* q = p;
  std::uint32_t v = 0;
  for (; q != end; ++q) {
    const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
    if (digit > 9) break;
    v = v * 10u + digit;
  }
  if (q == p) return false;
  value = v;
  p = q;
  return true;
}

}  // namespace kestravo
