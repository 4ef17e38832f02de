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

// The low 16 bits of the number modulo 2^32 are those of the number itself.
inline std::int16_t read_decimal16(const char* text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32(text)));
}
inline std::int16_t read_decimal16(const char* text, std::size_t width) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_decimal32(text, width)));
}

}  // namespace kestravo
