// SPDX-License-Identifier: MIT
// Summing a whole log: every indexed entry parsed once, in order.
#pragma once

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// Called before each entry is parsed and summed.
using EntrySummed = std::function<void()>;

// Parses every indexed entry of the open log once, each by seek (into
// `entry`, which ends holding the last one), and sums it into `totals`.
// Throws platform::OutOfMemory when a parse finds no scratch block.
void do_totals(LogState& log, net_struct& entry, total_struct& totals, const EntrySummed& each);

// Start-up's one read of a freshly opened log: indexes it (`found` once per
// entry, `block` after each block read) and sums every entry into `totals`
// as do_totals would, `entry` ending with the last one. When a parse finds
// no scratch block, the entries before it are summed, the rest are still
// indexed, and the pass says so. A big log of many entries is read in
// ranges at once (see ranged_pass.h), with the same results.
LogPass index_and_total(LogState& log, net_struct& entry, total_struct& totals,
                        const EntryFound& found, const BlockRead& block = {});

}  // namespace kestravo
