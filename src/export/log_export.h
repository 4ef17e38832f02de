// SPDX-License-Identifier: MIT
// One pass over an indexed log for the outputs for scripts and mail: every
// entry is parsed once, in order; the entries the selection takes are
// handed to the writer and summed into the totals.
#pragma once

#include <functional>

#include "export/log_writer.h"
#include "export/selection.h"
#include "log/net_struct.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

// Parses entry `index` (0-based) and returns the record it was parsed into.
using EntryParser = std::function<const net_struct&(int index)>;

// Writes the selected entries of `log` (begin_log first), counting them in
// log.selected and summing them into `sums`.
void export_log(LogInfo& log, const EntryParser& parse, const Selection& selection,
                TotalsAccumulator& sums, LogWriter& writer);

}  // namespace kestravo
