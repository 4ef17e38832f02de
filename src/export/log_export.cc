// SPDX-License-Identifier: MIT
#include "export/log_export.h"

#include "totals/totals_accumulator.h"

namespace kestravo {

void export_log(const LogInfo& log, const EntryParser& parse, int only, total_struct& totals,
                LogWriter& writer) {
  writer.begin(log);
  TotalsAccumulator sums(totals);
  for (int index = 0; index < log.entries; ++index) {
    const net_struct& entry = parse(index);
    // An entry number beyond the log writes no entry, but the totals still cover all.
    if (only <= 0 || only == index + 1) writer.entry(index + 1, entry);
    // Each record is used up before the next parse, which may reuse it.
    sums.add(entry);
  }
  writer.end(totals);
}

}  // namespace kestravo
