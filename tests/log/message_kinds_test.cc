// SPDX-License-Identifier: MIT
// Whether a message line may store something, asked of one kind at a time,
// agrees with the set of stores whose lines are passed over together: a line
// read for storing and a line passed over must never both be wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "log/message_kinds.h"
#include "log/net_struct.h"
#include "support/message_record_states.h"

namespace {

using kestravo::net_struct;

TEST(MessageKinds, AStoringLineIsOneNotPassedOver) {
  for (const testing_support::RecordState& state : testing_support::message_record_states()) {
    net_struct r;
    std::memset(&r, 0, sizeof r);
    kestravo::blank_log_rec(r);
    state.set(r);
    const std::uint32_t passed_over = kestravo::stores_passed_over(r);
    for (int kind = -1; kind <= 255; ++kind) {
      const auto store = static_cast<int>(kestravo::message_store(kind));
      const bool expected = kestravo::is_message_kind(kind) && ((passed_over >> store) & 1u) == 0;
      EXPECT_EQ(kestravo::message_line_stores(r, kind), expected)
          << "kind " << kind << ", " << state.name;
    }
  }
}

TEST(MessageKinds, TheKindsThatStoreOnAnEmptyRecord) {
  net_struct r;
  std::memset(&r, 0, sizeof r);
  kestravo::blank_log_rec(r);
  std::vector<int> storing;
  for (int kind = -1; kind <= 255; ++kind)
    if (kestravo::message_line_stores(r, kind)) storing.push_back(kind);
  const std::vector<int> expected = {'+', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'S'};
  EXPECT_EQ(storing, expected);
}

}  // namespace
