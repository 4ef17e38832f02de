// SPDX-License-Identifier: MIT
#include "screens/value_text.h"

#include <cstdio>

namespace kestravo {

// Builds short display texts in a buffer returned by value; snprintf cuts a text that would not
// fit and still ends it with a null.
ValueText count_value(long count) {
  ValueText v;
  std::snprintf(v.text, sizeof v.text, "%ld", count);
  return v;
}

ValueText count_value_grey(long count) {
  ValueText v;
  std::snprintf(v.text, sizeof v.text, "%ld\0067", count);
  return v;
}

ValueText k_value(long amount) {
  ValueText v;
  std::snprintf(v.text, sizeof v.text, "%ld\0067k", amount);
  return v;
}

// The doubled sign yields one: 12 becomes 12, the escape to colour 7, then %.
ValueText percent_value(long percent) {
  ValueText v;
  std::snprintf(v.text, sizeof v.text, "%ld\0067%%", percent);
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
