// SPDX-License-Identifier: MIT
// Start-up's one read of a big log of many entries, in ranges read at once,
// a thread a range: each range is indexed from the first line start in it
// and its entries parsed and summed into a part, and the parts are joined in
// the order of the log. The index, the totals, the entry left behind and
// what the pass says are exactly those of the one read in one thread
// (do_totals).
#pragma once

#include <cstdint>
#include <optional>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// When a log is split, and into how many ranges.
struct RangeSplit {
  // Threads at most; 0: one a processor, at most 16 for a log of many
  // entries and 4 for one of few, whose threads each hold a block of the
  // log and gain less.
  unsigned threads = 0;
  std::int64_t smallest_log = 16 << 20;  // a smaller log is read in one thread
  std::int64_t smallest_range = 4 << 20;
  // The first sample_bytes must hold at least sample_entries entries for a
  // split at all, and dense_entries for a log of many.
  std::int64_t sample_bytes = 256 << 10;
  int sample_entries = 1;
  int dense_entries = 16;
};

// The pass of do_totals over ranges of the freshly opened log; nothing
// (and nothing done) when the log is not worth splitting or the threads or
// streams can't be had. While the ranges are read, this thread calls
// `found` for the entries found, in order, and `block` every few
// milliseconds; a termination signal stops every range and ends the pass
// with ProgramExit{128 + n}. An exception a range ends with (the first in
// the order of the log) is thrown once all have stopped.
std::optional<LogPass> index_and_total_in_ranges(LogState& log, net_struct& entry,
                                                 total_struct& totals, const EntryFound& found,
                                                 const BlockRead& block,
                                                 const RangeSplit& split = {});

}  // namespace kestravo
