// SPDX-License-Identifier: MIT
// The oracle of the summing tests: every indexed entry of an open log parsed
// by seek, one after another, and added to the totals, as the plainest
// reading of the accumulation has it. The program sums in one read instead
// (do_totals), which must come to the same.
#pragma once

#include <functional>

#include "log/log_index.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace testing_support {

// Called before each entry is parsed and summed.
using EntrySummed = std::function<void()>;

void totals_by_seek(kestravo::LogState& log, kestravo::net_struct& entry,
                    kestravo::total_struct& totals, const EntrySummed& each = {});

}  // namespace testing_support
