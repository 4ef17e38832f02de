// SPDX-License-Identifier: MIT
// The states of a record that change what a message line stores: each of
// its arrays one short of full and full, and all of them full.
#pragma once

#include <functional>
#include <vector>

#include "log/net_struct.h"

namespace testing_support {

struct RecordState {
  const char* name;
  std::function<void(kestravo::net_struct&)> set;
};

// The first state is the empty record.
const std::vector<RecordState>& message_record_states();

}  // namespace testing_support
