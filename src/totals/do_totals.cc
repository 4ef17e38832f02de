// SPDX-License-Identifier: MIT
#include "totals/do_totals.h"

#include <optional>

#include "system/heap.h"
#include "totals/ranged_pass.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

namespace {

// Every entry the pass parses, summed and then handed on.
template <class Sums>
LogPass sum_every_entry(LogState& log, net_struct& entry, Sums& sums, const EntryFound& found,
                        const BlockRead& block, std::int64_t limit, const EntryParsed& each) {
  return index_and_parse(
      log, entry, found,
      [&sums, &each](const net_struct& parsed) {
        sums.add(parsed);
        if (each) each(parsed);
      },
      block, limit);
}

}  // namespace

LogPass do_totals(LogState& log, net_struct& entry, total_struct& totals, const EntryFound& found,
                  const BlockRead& block, const EntryParsed& each) {
  LogPass pass;
  std::optional<LogPass> ranged;
  if (!each) ranged = index_and_total_in_ranges(log, entry, totals, found, block);
  if (ranged) {
    pass = *ranged;
  } else {
    TotalsAccumulator sums(totals);
    pass = sum_every_entry(log, entry, sums, found, block, platform::TextStream::kNoLimit, each);
  }
  // What the read let go is given back, so that a log read again (S) leaves
  // the memory where the first read left it, not scattered over more pages.
  platform::give_back_free_memory();
  return pass;
}

LogPass do_totals(LogState& log, net_struct& entry, TotalsPart& part, const EntryFound& found,
                  std::int64_t limit, const EntryParsed& each, const BlockRead& block) {
  return sum_every_entry(log, entry, part, found, block, limit, each);
}

}  // namespace kestravo
