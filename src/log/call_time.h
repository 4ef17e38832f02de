// SPDX-License-Identifier: MIT
// When a call was made, from the header's date (MM/DD/YY) and time
// (HH:MM:SS), as local time: the host writes two-digit years, 80 to 99
// being 1980 to 1999 and 00 to 79 being 2000 to 2079.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestravo {

struct CallTime {
  int year, month, day, hour, minute, second;

  // The time as one number that orders as the times do: YYYYMMDDHHMMSS.
  constexpr std::int64_t key() const {
    return ((((year * 100LL + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
  }
};

// Whether the time names a real day of the calendar and a time of day.
bool real_time(const CallTime& t);

// The time of a header's date and time texts, or nothing when either is not
// a real date or time ("02/30/96", "24:00:00", "  :  :  ").
std::optional<CallTime> call_time(std::string_view date, std::string_view time);

// The time as ISO 8601 local time without an offset: "1996-11-05T02:10:05".
constexpr std::size_t kIsoTimeChars = 19;
std::string iso_8601(const CallTime& t);

}  // namespace kestravo
