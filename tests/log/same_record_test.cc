// SPDX-License-Identifier: MIT
// The record comparison of the differential tests must see every field it
// names: a comparison that misses one would pass a rule that breaks it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "log/net_struct.h"
#include "support/same_record.h"

namespace {

using kestravo::net_struct;
using testing_support::same_record;

// Copies a filled record, changes one field of the copy and checks that same_record reports a
// difference naming that field, then changes items behind the counts and expects equality. The
// counts set here carry the cases: with numnodes 2 and the others 1, nodes[1] and the items at
// index 0 lie inside the compared range.
net_struct filled_record() {
  net_struct r{};
  kestravo::blank_log_rec(r);
  r.numnodes = 2;
  r.filesgot = 1;
  r.errorsgot = 1;
  r.dupesgot = 1;
  r.subsgot = 1;
  return r;
}

TEST(SameRecord, NamesEachFieldThatDiffers) {
  const std::pair<const char*, std::function<void(net_struct&)>> cases[] = {
      {"node", [](net_struct& r) { r.node = 7; }},
      {"sent_not_tallied", [](net_struct& r) { r.sent_not_tallied = true; }},
      {"network", [](net_struct& r) { r.network[0] = 'X'; r.network[1] = '\0'; }},
      {"connected", [](net_struct& r) { r.connected = true; }},
      {"compression", [](net_struct& r) { r.compression = 3; }},
      {"nodes[1]", [](net_struct& r) { r.nodes[1] = 9; }},
      {"nodek[0]", [](net_struct& r) { r.nodek[0] = 9; }},
      {"gotfile[0]", [](net_struct& r) { r.gotfile[0][0] = 'F'; r.gotfile[0][1] = '\0'; }},
      {"errormsg[0]", [](net_struct& r) { r.errormsg[0][0] = 'E'; r.errormsg[0][1] = '\0'; }},
      {"dupeposts[0]", [](net_struct& r) { r.dupeposts[0] = 4; }},
      {"subreqs[0]", [](net_struct& r) { r.subreqs[0][0] = 'S'; r.subreqs[0][1] = '\0'; }},
      {"subsgot", [](net_struct& r) { r.subsgot = 0; }},
  };
  for (const auto& [field, change] : cases) {
    net_struct a = filled_record();
    net_struct b = a;
    // The untouched copy must compare equal first, or the difference found after the change would
    // prove nothing about the changed field.
    EXPECT_TRUE(same_record(a, b));
    change(b);
    const auto result = same_record(a, b);
    EXPECT_FALSE(result) << field;
    // The message must contain the field's name, so a comparison that fails because of some other
    // field does not pass for this one.
    EXPECT_NE(std::string(result.message()).find(field), std::string::npos) << result.message();
  }
}

TEST(SameRecord, LooksOnlyAtTheCountedItems) {
  net_struct a = filled_record();
  net_struct b = a;
  b.nodes[2] = 1234;       // past numnodes
  b.errormsg[1][0] = 'Z';  // past errorsgot
  EXPECT_TRUE(same_record(a, b));
}

}  // namespace
