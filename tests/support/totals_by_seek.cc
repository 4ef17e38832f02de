// SPDX-License-Identifier: MIT
#include "support/totals_by_seek.h"

#include "log/parser.h"
#include "totals/totals_accumulator.h"

namespace testing_support {

// Parses the entries one at a time into the caller's single record and adds each to the totals,
// after running the hook if one was given.
void totals_by_seek(kestravo::LogState& log, kestravo::net_struct& entry,
                    kestravo::total_struct& totals, const EntrySummed& each) {
  kestravo::TotalsAccumulator sums(totals);
  // Inclusive, since num_recs is the last entry's number; at -1 nothing is summed.
  for (int recnum = 0; recnum <= log.num_recs; ++recnum) {
    if (each) each();
    kestravo::read_log_entry(log, recnum, entry);
    sums.add(entry);
  }
}

}  // namespace testing_support
