// SPDX-License-Identifier: MIT
// The passes over a log for the outputs for scripts and mail: every entry
// is parsed once, in order of the log or in runs of it made at once; the
// entries the selection takes are handed to the writer in order and summed
// into the totals.
#pragma once

#include <functional>

#include "export/log_writer.h"
#include "export/selection.h"
#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "totals/ranged_pass.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

// Parses entry `index` (0-based) and returns the record it was parsed into.
using EntryParser = std::function<const net_struct&(int index)>;

// Writes the selected entries of the indexed `log` (begin_log first), each
// parsed by `parse`, counting them in log.selected and summing them into
// `sums`. With E=n in the selection only that entry is parsed.
void export_log(LogInfo& log, const EntryParser& parse, const Selection& selection,
                TotalsAccumulator& sums, LogWriter& writer);

// The same for a log freshly opened and not yet indexed, in one read that
// indexes it (info.entries ends as the entries indexed). A big log of many
// entries is read in ranges at once as start-up reads it (`how` as for
// index_and_total_in_ranges; its policy, when given, replaces the export's),
// each range's entries made into a part in the range's thread and the parts
// written in order, with the same output as the read in one thread. When a
// memory shortage stops the ranges once output has begun, std::bad_alloc is
// thrown. Not for a selection of one entry (E=n).
LogPass export_fresh_log(LogState& log, LogInfo& info, const Selection& selection,
                         TotalsAccumulator& sums, LogWriter& writer, const RangedRead& how = {});
// The same for the first log of an export, `sums` adding to `totals` and
// nothing added yet: where the selection takes every entry, a read in
// ranges sums them into `totals` itself, as it sums every entry anyway, and
// the parts sum nothing.
LogPass export_first_log(LogState& log, LogInfo& info, const Selection& selection,
                         total_struct& totals, TotalsAccumulator& sums, LogWriter& writer,
                         const RangedRead& how = {});

// The plan of an export's read in ranges: start-up's threads, and ranges
// whose parts hold about 1 MiB of output (of at least 256 KiB of the log),
// so that the parts waiting to be written stay small. The entries are
// reckoned from those of the sample (see ranged_pass.h).
RangePlan export_ranges(std::int64_t log_size, int sampled_entries, unsigned processors,
                        double output_per_entry);

}  // namespace kestravo
