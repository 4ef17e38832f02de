// SPDX-License-Identifier: MIT
// Value texts: numbers formatted into short texts that may carry colour
// escapes, before they are inserted into the rows with byte-counted widths.
#pragma once

#include <cstdint>

namespace kestravo {

struct ValueText {
  char text[32];
};

ValueText count_value(long count);       // "12"
ValueText count_value_grey(long count);  // "12" and an escape to colour 7 after it
ValueText k_value(long amount);          // "12" and "k" in colour 7
ValueText percent_value(long percent);   // "12" and "%" in colour 7
// "@" in white and the number in yellow; " DEAD.NET" for node 0.
ValueText node_label(std::uint16_t node);

}  // namespace kestravo
