// SPDX-License-Identifier: MIT
#include "totals/do_totals.h"

#include <optional>

#include "log/parser.h"
#include "totals/ranged_pass.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

// Fills the totals of a whole log, either by seeking to each entry already indexed or during the
// one read that also builds the index. The accumulator zeroes the totals before the first entry is
// added.
void do_totals(LogState& log, net_struct& entry, total_struct& totals, const EntrySummed& each) {
  TotalsAccumulator sums(totals);
  // num_recs is the last index, one less than the size of file_pos: an empty log gives -1 and the
  // loop body never runs.
  for (int recnum = 0; recnum <= log.num_recs; ++recnum) {
    if (each) each();
    read_log_entry(log, recnum, entry);
    sums.add(entry);
  }
}

LogPass index_and_total(LogState& log, net_struct& entry, total_struct& totals,
                        const EntryFound& found, const BlockRead& block) {
  if (std::optional<LogPass> ranged = index_and_total_in_ranges(log, entry, totals, found, block))
    return *ranged;
  TotalsAccumulator sums(totals);
  return index_and_parse(
      log, entry, found, [&sums](const net_struct& parsed) { sums.add(parsed); }, block);
}

}  // namespace kestravo
