// SPDX-License-Identifier: MIT
#include "log/decimal.h"

namespace kestravo {

namespace {
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::int16_t read_decimal16(const char* text) {
  const char* p = text;
  while (is_white(*p)) ++p;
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
