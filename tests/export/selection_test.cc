// SPDX-License-Identifier: MIT
#include "export/selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "export/export_fixture.h"

namespace {

using kestravo::CallTime;
using kestravo::Selection;

// Checks how command-line text becomes a time bound or a node number, and which calls a Selection
// lets through. The first two tests are tables of texts with the value expected, or nullopt where
// the text must be refused. The last test builds its entries with call_at(), which puts a date,
// time and node into the sample entry, and asks selects() about one selection and one entry per
// row.
kestravo::net_struct call_at(const char* date, const char* time, std::uint16_t node = 1) {
  kestravo::net_struct e = testing_support::sample_entry();
  kestravo::copy_text(e.date, date);
  kestravo::copy_text(e.time, time);
  e.node = node;
  return e;
}

TEST(Selection, TimeBoundsOfTheCommandLine) {
  // A date alone means midnight, and seconds left out mean 0. Fields need their full width and a T
  // between date and time. The day must exist in its month: 2000 is a leap year because 400
  // divides it, 1900 is not.
  const std::pair<const char*, std::optional<CallTime>> cases[] = {
      {"1996-11-05", CallTime{1996, 11, 5, 0, 0, 0}},
      {"1996-11-05T02:10", CallTime{1996, 11, 5, 2, 10, 0}},
      {"1996-11-05T02:10:05", CallTime{1996, 11, 5, 2, 10, 5}},
      {"2000-02-29", CallTime{2000, 2, 29, 0, 0, 0}},
      {"2026-02-30", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
      {"1996-11-5", std::nullopt},
      {"1996/11/05", std::nullopt},
      {"1996-11-05T", std::nullopt},
      {"1996-11-05T2:10", std::nullopt},
      {"1996-11-05T02:10:", std::nullopt},
      {"1996-11-05T02:10:05Z", std::nullopt},
      {"1996-11-05 02:10", std::nullopt},
      {"1996-11-05T24:00", std::nullopt},
      {"1996-11-05T23:60", std::nullopt},
      {"1996-11-05T23:59:60", std::nullopt},
      {"1996-13-01", std::nullopt},
      {"+996-11-05", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const std::optional<CallTime> got = kestravo::selection_time(text);
    // Presence is compared first and ends the test when it differs, so expected is known to hold a
    // value wherever got does.
    ASSERT_EQ(got.has_value(), expected.has_value()) << text;
    if (got) {
      EXPECT_EQ(got->key(), expected->key()) << text;
    }
  }
}

TEST(Selection, NodeNumbersOfTheCommandLine) {
  // The range is that of 16 bits, 0 to 65535. Since 0 is a valid node, a refused text has to give
  // nullopt and not 0. Leading zeros are accepted, but signs, blanks and exponents are not.
  const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
      {"0", 0},  {"65535", 65535}, {"00220", 220},          {"65536", std::nullopt},
      {"-1", std::nullopt},        {"", std::nullopt},      {"1e3", std::nullopt},
      {" 7", std::nullopt},        {"123456", std::nullopt}, {"x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(kestravo::selection_node(text), expected) << text;
}

// A selection made by `change` from none.
template <class Change>
Selection selection_of(Change change) {
  Selection s;
  change(s);
  return s;
}

TEST(Selection, EachFilterAndAllTogether) {
  // The lower bound is inclusive and the upper one exclusive, so a call at exactly 04:00:00 is
  // outside. Ranges that share a bound therefore never both take the same call.
  const CallTime since{1996, 11, 5, 2, 10, 5};
  const CallTime until{1996, 11, 5, 4, 0, 0};
  // Only connected is changed, so this call still has the errors of the sample and passes the
  // failed filter and the errors filter at once.
  kestravo::net_struct failed = call_at("11/05/96", "03:00:00", 220);
  failed.connected = false;
  // Both counters must be 0, since duplicate posts alone already count as errors.
  kestravo::net_struct no_errors = call_at("11/05/96", "03:00:00", 220);
  no_errors.errorsgot = 0;
  no_errors.dupesgot = 0;
  kestravo::net_struct dupes_only = no_errors;
  dupes_only.dupesgot = 1;
  struct Case {
    const char* what;
    Selection selection;
    kestravo::net_struct entry;
    // The entry's number in its log, counted from 1. It is passed beside the entry because the
    // entry filter compares this number and nothing in the record.
    int number;
    bool selected;
  };
  // Filters are joined by "and", and one that isn't set lets everything through, even a call
  // without a readable date. Once a time bound is set, a call whose time can't be read is refused.
  // The year 00 is taken as 2000 and so comes after 1996. In the last row the lower bound is 04:00
  // and the call is at 03:00, so the time alone refuses it.
  const Case cases[] = {
      {"nothing given", Selection{}, call_at("  /  /  ", "", 0), 1, true},
      {"since: the bound itself", selection_of([&](Selection& s) { s.since = since; }), call_at("11/05/96", "02:10:05"), 1, true},
      {"since: a second before", selection_of([&](Selection& s) { s.since = since; }), call_at("11/05/96", "02:10:04"), 1, false},
      {"since: a later year", selection_of([&](Selection& s) { s.since = since; }), call_at("01/01/00", "00:00:00"), 1, true},
      {"since: no timestamp", selection_of([&](Selection& s) { s.since = since; }), call_at("11/05/96", "25:00:00"), 1, false},
      {"until: the bound itself", selection_of([&](Selection& s) { s.until = until; }), call_at("11/05/96", "04:00:00"), 1, false},
      {"until: a second before", selection_of([&](Selection& s) { s.until = until; }), call_at("11/05/96", "03:59:59"), 1, true},
      {"until: no timestamp", selection_of([&](Selection& s) { s.until = until; }), call_at("", ""), 1, false},
      {"node 0", selection_of([](Selection& s) { s.node = 0; }), call_at("11/05/96", "02:10:05", 0), 1, true},
      {"node 0, another", selection_of([](Selection& s) { s.node = 0; }), call_at("11/05/96", "02:10:05", 1), 1,
       false},
      {"node 65535", selection_of([](Selection& s) { s.node = 65535; }),
       call_at("11/05/96", "02:10:05", 65535), 1, true},
      {"failed: one that failed", selection_of([](Selection& s) { s.failed = true; }), failed, 1, true},
      {"failed: one that connected", selection_of([](Selection& s) { s.failed = true; }), no_errors, 1, false},
      {"errors: with errors", selection_of([](Selection& s) { s.errors = true; }), failed, 1, true},
      {"errors: duplicate posts only", selection_of([](Selection& s) { s.errors = true; }), dupes_only, 1, true},
      {"errors: none", selection_of([](Selection& s) { s.errors = true; }), no_errors, 1, false},
      {"entry: that one", selection_of([](Selection& s) { s.entry = 3; }), no_errors, 3, true},
      {"entry: another", selection_of([](Selection& s) { s.entry = 3; }), no_errors, 2, false},
      {"all: every one holds", Selection{since, until, 220, true, true, 4}, failed, 4, true},
      {"all: one does not (node)", Selection{since, until, 221, true, true, 4}, failed, 4, false},
      {"all: one does not (time)", Selection{until, std::nullopt, 220, true, true, 4}, failed, 4, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kestravo::selects(c.selection, c.number, c.entry), c.selected) << c.what;
}

}  // namespace
