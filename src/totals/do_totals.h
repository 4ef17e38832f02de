// Summing a whole log: every indexed entry parsed once, in order.
#pragma once

#include "log/log_index.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// Called before each entry is parsed and summed.
using EntrySummed = std::function<void()>;

// Parses every indexed entry of the open log once (into `entry`, which ends
// holding the last one) and sums it into `totals`. Throws
// platform::OutOfMemory when a parse finds no scratch block.
void do_totals(LogState& log, net_struct& entry, total_struct& totals, const EntrySummed& each);

}  // namespace kestravo
