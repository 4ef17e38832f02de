// SPDX-License-Identifier: MIT
// Summing a whole log: the one loop that indexes it, parses every entry once,
// in order, and sums it.
#pragma once

#include <cstdint>
#include <memory>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "files/text_stream.h"
#include "totals/total_struct.h"

namespace kestravo {

// Start-up's one read of a freshly opened log (its index empty): indexes it
// (`found` once per entry, `block` after each block read), parses every
// entry once into `entry`, which ends holding the last one, sums it into
// `totals` and then hands it to `each` when given. When a parse finds no
// scratch block, the entries before it are summed, the rest are still
// indexed, and the pass says so. A big log of many entries is read in ranges
// at once (see ranged_pass.h), with the same results, unless `each` wants
// every entry in order on this thread.
//
// With `without_last`: when the parse of the log's last entry met the end of
// the log (the host may still be writing it), the sums of every entry but
// that one are left there too, so that a watch of the log can sum that
// entry again as it grows without reading the log again. Nothing there
// otherwise.
LogPass do_totals(LogState& log, net_struct& entry, total_struct& totals, const EntryFound& found,
                  const BlockRead& block = {}, const EntryParsed& each = {},
                  std::unique_ptr<total_struct>* without_last = nullptr);

// The same read of a freshly opened log in this thread, up to `limit`: only
// the entries whose '=' lies before it are indexed and summed, each still
// parsed to its end wherever that is. A read of the entries another index
// of the same file found, while the host may append more.
LogPass do_totals_up_to(LogState& log, net_struct& entry, total_struct& totals,
                        const BlockRead& block, std::int64_t limit,
                        std::unique_ptr<total_struct>* without_last = nullptr);

}  // namespace kestravo
