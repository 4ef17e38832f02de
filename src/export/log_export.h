// SPDX-License-Identifier: MIT
// One pass over an indexed log for the outputs for scripts and mail: every
// entry is parsed once, in order, handed to the writer and summed into the
// totals, which the writer gets at the end.
#pragma once

#include <functional>

#include "export/log_writer.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// Parses entry `index` (0-based) and returns the record it was parsed into.
using EntryParser = std::function<const net_struct&(int index)>;

// Writes the log: all its entries, or only entry `only` (counted from 1)
// when it is above 0; the totals are those of all entries either way.
void export_log(const LogInfo& log, const EntryParser& parse, int only, total_struct& totals,
                LogWriter& writer);

}  // namespace kestravo
