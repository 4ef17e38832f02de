// SPDX-License-Identifier: MIT
// Value texts: numbers formatted into short texts that may carry colour
// escapes, before they are inserted into the rows with byte-counted widths.
#pragma once

#include <cstdint>

namespace kestravo {

struct ValueText {
  char text[32];
};

// Numbers as the log has them (32 bits) or as the totals sum them (64).
ValueText count_value(std::int64_t count);       // "12"
ValueText count_value_grey(std::int64_t count);  // "12" and an escape to colour 7 after it
ValueText k_value(std::int64_t amount);          // "12" and "k" in colour 7
ValueText percent_value(std::int64_t percent);   // "12" and "%" in colour 7
// "@" in white and the number in yellow; " DEAD.NET" for node 0.
ValueText node_label(std::uint16_t node);

}  // namespace kestravo
