// SPDX-License-Identifier: MIT
// Numbers in log lines, settings and replies: leading white space, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0. The result keeps the low 16 bits, as the fields do.
#pragma once

#include <cstdint>

namespace kestravo {

// Inline: every header and statistics line has some.
inline std::int16_t read_decimal16(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  // Unsigned arithmetic wraps, which keeps exactly the low 16 bits.
  std::uint16_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

}  // namespace kestravo
