// SPDX-License-Identifier: MIT
#include "export/selection.h"

#include <charconv>

#include "export/export_text.h"
#include "log/call_outcome.h"

namespace kestravo {

namespace {

// The number of exactly `digits` decimal digits at `at`.
std::optional<int> digits_at(std::string_view text, std::size_t at, std::size_t digits) {
  // Checking the length first lets selection_time ask for digits at fixed places of a text that
  // may be too short.
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool before(const CallTime& a, const CallTime& b) { return a.key() < b.key(); }

}  // namespace

bool selects(const Selection& s, int number, const net_struct& e) {
  if (s.entry > 0 && number != s.entry) return false;
  if (s.node && e.node != *s.node) return false;
  if (s.failed && !call_failed(e)) return false;
  if (s.errors && e.errorsgot <= 0 && e.dupesgot <= 0) return false;
  if (s.since || s.until) {
    const std::optional<CallTime> t = call_time(field_text(e.date), field_text(e.time));
    if (!t) return false;
    if (s.since && before(*t, *s.since)) return false;
    // With since 2024-05-01 and until 2024-05-02, a call at 00:00:00 on the first passes and one
    // at 00:00:00 on the second does not, so adjoining ranges share no call.
    if (s.until && !before(*t, *s.until)) return false;
  }
  return true;
}

std::optional<CallTime> selection_time(std::string_view text) {
  // YYYY-MM-DD, then THH:MM and :SS at fixed places.
  const auto year = digits_at(text, 0, 4), month = digits_at(text, 5, 2), day = digits_at(text, 8, 2);
  // A day that was read proves ten characters, so the separators are looked at only after the
  // digits.
  if (!year || !month || !day || text.size() < 10 || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  CallTime t{*year, *month, *day, 0, 0, 0};
  if (text.size() > 10) {
    const auto hour = digits_at(text, 11, 2), minute = digits_at(text, 14, 2);
    // In the same way a minute that was read proves sixteen characters, which makes the look at
    // place 13 valid.
    if (text[10] != 'T' || !hour || !minute || text[13] != ':') return std::nullopt;
    t.hour = *hour;
    t.minute = *minute;
    if (text.size() > 16) {
      const auto second = digits_at(text, 17, 2);
      if (text[16] != ':' || !second || text.size() != 19) return std::nullopt;
      t.second = *second;
    } else if (text.size() != 16) {
      return std::nullopt;
    }
  }
  // Digits and separators alone would let 2023-02-30 through.
  if (!real_time(t)) return std::nullopt;
  return t;
}

std::optional<std::uint16_t> selection_node(std::string_view text) {
  unsigned value = 0;
  // Five digits at most keep the value within 99999, so from_chars can't overflow and its result
  // needs no check; 70000 gets this far and fails the range test below.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace kestravo
