// SPDX-License-Identifier: MIT
#include "log/call_time.h"

#include <chrono>

namespace kestravo {

namespace {

// The number of the two digits at `at`.
std::optional<int> pair_at(std::string_view text, std::size_t at) {
  // Plain range tests, so the result hangs on neither the locale nor the sign of char. The caller
  // must make sure that at + 1 lies within the text.
  const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  if (!digit(at) || !digit(at + 1)) return std::nullopt;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The three pairs of "NN?NN?NN", each separated by `separator`.
bool three_pairs(std::string_view text, char separator, int (&pairs)[3]) {
  // The size test stands first: it keeps the separator reads, and the digit reads up to index 7,
  // inside the text.
  if (text.size() != 8 || text[2] != separator || text[5] != separator) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<int> pair = pair_at(text, i * 3);
    if (!pair) return false;
    pairs[i] = *pair;
  }
  return true;
}

}  // namespace

bool real_time(const CallTime& t) {
  // ok() knows month lengths and leap years: 02/29/96 passes, 02/30/96 does not.
  const std::chrono::year_month_day day{std::chrono::year(t.year),
                                        std::chrono::month(static_cast<unsigned>(t.month)),
                                        std::chrono::day(static_cast<unsigned>(t.day))};
  return day.ok() && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
         t.second >= 0 && t.second <= 59;
}

std::optional<CallTime> call_time(std::string_view date, std::string_view time) {
  int d[3], t[3];
  if (!three_pairs(date, '/', d) || !three_pairs(time, ':', t)) return std::nullopt;
  // The date pairs come month, day, year: "11/05/96" gives d = {11, 5, 96} and so 1996, while a
  // last pair of 05 gives 2005.
  const CallTime call{d[2] >= 80 ? 1900 + d[2] : 2000 + d[2], d[0], d[1], t[0], t[1], t[2]};
  if (!real_time(call)) return std::nullopt;
  return call;
}

std::string iso_8601(const CallTime& t) {
  // Filled with dashes first, so those at 4 and 7 need no write of their own.
  std::string text(kIsoTimeChars, '-');
  const auto put = [&text](std::size_t at, int value, std::size_t digits) {
    // Digits go in from the last to the first, which pads with zeros: 5 in two digits becomes
    // "05".
    for (std::size_t i = digits; i-- > 0; value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
  };
  put(0, t.year, 4);
  put(5, t.month, 2);
  put(8, t.day, 2);
  text[10] = 'T';
  put(11, t.hour, 2);
  text[13] = ':';
  put(14, t.minute, 2);
  text[16] = ':';
  put(17, t.second, 2);
  return text;
}

}  // namespace kestravo
