// SPDX-License-Identifier: MIT
#include "screens/value_text.h"

#include <cstdio>

namespace kestravo {

ValueText count_value(std::int64_t count) {
  ValueText v;
  std::snprintf(v.text, sizeof v.text, "%lld", static_cast<long long>(count));
  return v;
}

ValueText count_value_grey(std::int64_t count) {
  ValueText v;
  // An octal escape ends after three digits, so \0067 is byte 6 followed by the character 7: 12
  // becomes "12", byte 6, "7".
  std::snprintf(v.text, sizeof v.text, "%lld\0067", static_cast<long long>(count));
  return v;
}

ValueText k_value(std::int64_t amount) {
  ValueText v;
  // The longest number, the lowest 64-bit value, takes 20 characters; with the escape, the k and
  // the final null that makes 24 of the 32 bytes.
  std::snprintf(v.text, sizeof v.text, "%lld\0067k", static_cast<long long>(amount));
  return v;
}

ValueText percent_value(std::int64_t percent) {
  ValueText v;
  std::snprintf(v.text, sizeof v.text, "%lld\0067%%", static_cast<long long>(percent));
  return v;
}

ValueText node_label(std::uint16_t node) {
  ValueText v;
  if (node == 0)
    std::snprintf(v.text, sizeof v.text, " \006eDEAD\006f.\006eNET");
  else
    std::snprintf(v.text, sizeof v.text, "\006f@\006e%u", static_cast<unsigned>(node));
  return v;
}

}  // namespace kestravo
