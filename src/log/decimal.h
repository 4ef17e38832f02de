// SPDX-License-Identifier: MIT
// Numbers in log lines, settings and replies: leading white space, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0. The figures of a statistics line keep 32 bits; the header
// and settings fields keep their low 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestravo {

// Inline: every header and statistics line has some. Unsigned arithmetic
// wraps, so the result is the number modulo 2^32 (never undefined), read
// back as signed.
namespace decimal_detail {

// Bounded: the read also stops at `end`.
template <bool kBounded>
inline std::int32_t read(const char* p, const char* end) {
  const auto more = [&p, end] { return !kBounded || p != end; };
  while (more() && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (more() && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  std::uint32_t value = 0;
  for (; more() && *p >= '0' && *p <= '9'; ++p)
    value = value * 10u + static_cast<std::uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace decimal_detail

inline std::int32_t read_decimal32(const char* text) {
  return decimal_detail::read<false>(text, nullptr);
}

// The number in the `width` characters at text, read as if they were
// copied out and terminated: a header field read where it stands.
inline std::int32_t read_decimal32(const char* text, std::size_t width) {
  return decimal_detail::read<true>(text, text + width);
}

// The number in a header field of W characters, read as
// read_decimal32(text, W) reads it. The usual field, blanks and then digits
// up to its end, is read without a branch a character (whose mispredicted
// ends cost more than the arithmetic); any other goes the general way.
template <std::size_t W>
inline std::int32_t read_decimal32_field(const char* text) {
  static_assert(W >= 1 && W <= 8, "eight digits or fewer fit 32 bits unwrapped");
  unsigned digits = 0;  // bit i: character i is a digit
  unsigned blanks = 0;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < W; ++i) {
    const unsigned c = static_cast<unsigned char>(text[i]);
    const unsigned d = c - '0';
    const bool is_digit = d < 10;
    digits |= static_cast<unsigned>(is_digit) << i;
    blanks |= static_cast<unsigned>(c == ' ') << i;
    value = is_digit ? value * 10u + d : value;
  }
  constexpr unsigned kAll = (1u << W) - 1;
  // The digits run to the end when adding the lowest of them carries out
  // of the field.
  const bool usual = (digits | blanks) == kAll && ((digits + (digits & (0u - digits))) & kAll) == 0;
  return usual ? static_cast<std::int32_t>(value) : read_decimal32(text, W);
}

// The low 16 bits of the number modulo 2^32 are those of the number itself.
inline std::int16_t read_decimal16(const char* text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32(text)));
}
inline std::int16_t read_decimal16(const char* text, std::size_t width) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32(text, width)));
}
template <std::size_t W>
inline std::int16_t read_decimal16_field(const char* text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32_field<W>(text)));
}

}  // namespace kestravo
