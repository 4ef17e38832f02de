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
// or returns false, p unchanged, when no digit stands at p. Eight bytes are
// loaded at p, wherever the run ends: the text must be followed by that
// many readable bytes. A run shorter than eight is read at once.
inline bool read_digits(const char*& p, const char* end, std::uint32_t& value) {
  std::size_t run = 8;  // the digits found by the word, or 8 to count on
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t t = decimal_words::less_zeros(decimal_words::load(p));
    const std::uint64_t not_digit = decimal_words::not_digits(t);
    if (not_digit != 0) run = static_cast<std::size_t>(std::countr_zero(not_digit)) / 8;
    const auto room = static_cast<std::size_t>(end - p);
    if (run > room) run = room;
    if (run == 0) return false;
    if (run < 8 || run == room) {
      // The run's digits at the top of eight, zeros before them.
      value = decimal_words::value_of_eight(t << (8 * (8 - run)));
      p += run;
      return true;
    }
  }
  // A long run (or a machine of another byte order): one digit at a time.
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
