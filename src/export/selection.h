// SPDX-License-Identifier: MIT
// Which entries an export holds: all filters given, combined. With none
// given, every entry of the log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/call_time.h"
#include "log/net_struct.h"

namespace kestravo {

struct Selection {
  std::optional<CallTime> since;  // from this time on, inclusive
  std::optional<CallTime> until;  // before this time
  std::optional<std::uint16_t> node;
  bool failed = false;  // only the calls that never connected
  bool errors = false;  // only entries with errors or duplicate posts
  int entry = 0;        // only this entry (counted from 1); 0 for any

  bool any() const { return since || until || node || failed || errors || entry > 0; }
};

// Whether entry `number` (counted from 1) of a log is selected. An entry
// without a real time is left out once a time bound is given.
bool selects(const Selection& selection, int number, const net_struct& entry);

// A time bound as given on the command line: "YYYY-MM-DD" (its midnight) or
// "YYYY-MM-DDTHH:MM" with ":SS" optional; nothing when it is not a real one.
std::optional<CallTime> selection_time(std::string_view text);

// A node number as given, 0 to 65535 in decimal digits.
std::optional<std::uint16_t> selection_node(std::string_view text);

}  // namespace kestravo
