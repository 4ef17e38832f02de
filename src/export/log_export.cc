// SPDX-License-Identifier: MIT
#include "export/log_export.h"

#include <algorithm>

namespace kestravo {

void export_log(LogInfo& log, const EntryParser& parse, const Selection& selection,
                TotalsAccumulator& sums, LogWriter& writer) {
  writer.begin_log(log);
  // With E=n only that entry is parsed.
  const int first = selection.entry > 0 ? selection.entry - 1 : 0;
  const int last = selection.entry > 0 ? std::min(selection.entry, log.entries) : log.entries;
  for (int index = first; index < last; ++index) {
    const net_struct& entry = parse(index);
    if (!selects(selection, index + 1, entry)) continue;
    ++log.selected;
    writer.entry(log, index + 1, entry);
    sums.add(entry);
  }
}

}  // namespace kestravo
