// SPDX-License-Identifier: MIT
// Numbers at the edges of 16 and 32 bits as a statistics line may carry
// them, and the 32-bit signed value each is read as (modulo 2^32).
#pragma once

#include <cstdint>
#include <ostream>

namespace testing_support {

struct EdgeNumber {
  const char* text;    // as the log writes it
  std::int32_t value;  // as it is read, shown and summed
};

inline void PrintTo(const EdgeNumber& n, std::ostream* os) { *os << n.text; }

inline constexpr EdgeNumber kEdgeNumbers[] = {
    {"32767", 32767},
    {"32768", 32768},
    {"40000", 40000},
    {"65535", 65535},
    {"65536", 65536},
    {"2147483647", 2147483647},
    {"2147483648", INT32_MIN},  // one past: wraps to the lowest
    {"-1", -1},
    {"-32768", -32768},
    {"4294967297", 1},  // 2^32 + 1
};

}  // namespace testing_support
