// SPDX-License-Identifier: MIT
// Summing a whole log: the one loop that indexes it, parses every entry once,
// in order, and sums it.
#pragma once

#include <cstdint>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "files/text_stream.h"
#include "totals/total_struct.h"
#include "totals/totals_part.h"

namespace kestravo {

// Start-up's one read of a freshly opened log (its index empty): indexes it
// (`found` once per entry, `block` after each block read), parses every
// entry once into `entry`, which ends holding the last one, sums it into
// `totals` and then hands it to `each` when given. When a parse finds no
// scratch block, the entries before it are summed, the rest are still
// indexed, and the pass says so. A big log of many entries is read in ranges
// at once (see ranged_pass.h), with the same results, unless `each` wants
// every entry in order on this thread.
LogPass do_totals(LogState& log, net_struct& entry, total_struct& totals, const EntryFound& found,
                  const BlockRead& block = {}, const EntryParsed& each = {});

// The same loop over one range of a log, from where its stream stands to
// `limit` (see index_and_parse), summed into a part of the totals; `block`
// after each block read.
LogPass do_totals(LogState& log, net_struct& entry, TotalsPart& part, const EntryFound& found,
                  std::int64_t limit, const EntryParsed& each = {}, const BlockRead& block = {});

}  // namespace kestravo
