// SPDX-License-Identifier: MIT
// Start-up's one read of a big log of many entries, in ranges read at once,
// a thread a range: each range is indexed from the first line start in it
// and its entries parsed and summed into a part, and the parts are joined in
// the order of the log. The index, the totals, the entry left behind and
// what the pass says are exactly those of the one read in one thread
// (do_totals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "totals/total_struct.h"

namespace kestravo {

// How a log is read: in how many ranges, by how many threads at once (the
// threads take the ranges in turn). Fewer than two of either: in one thread.
struct RangePlan {
  unsigned ranges = 0;
  unsigned threads = 0;
  bool operator==(const RangePlan&) const = default;
};

// The entries found in this many bytes at the start of a log are its sample.
constexpr std::int64_t kSampleBytes = 256 << 10;

// The policy of start-up: a log of 16 MiB or more with an entry in its
// sample is read in ranges of 2 MiB or more, eight a thread, by one thread a
// processor (small ranges, so that a thread on a slower processor holds up
// the end little); at most 16 threads where the sample holds 16 entries or more,
// else 4, as each thread holds a block of the log and a log of few entries
// gains less.
RangePlan plan_ranges(std::int64_t log_size, int sampled_entries, unsigned processors);

// How many ranges may be held at once, read or waiting to be joined, when
// `threads` threads read them: a thread takes a range only while fewer than
// this many from the first range not joined yet are held. Two a thread:
// processors of a machine are not all as fast (a thread may share its core),
// and one range read slowly should not keep the others waiting. Each held
// range holds its part (the texts it brought, its index) and its last entry.
std::size_t ranges_held_at_once(unsigned threads);

// A plan for a log, from its size and its sample.
using RangePolicy = std::function<RangePlan(std::int64_t log_size, int sampled_entries)>;

// What the read in ranges is given besides the log.
struct RangedRead {
  // Empty: plan_ranges with the processors this process may use.
  RangePolicy policy = {};
  // Called in a range's thread after each block the range reads.
  BlockRead range_block = {};
  // For a caller that wants every entry, written in order (an export):
  // in a range's thread, `range_ready` before the range is read, until it
  // says the range may be read (it may wait a little first); `range_entry`
  // with each entry the range parses, in order; `range_read` once the range
  // is read to its end. Ranges are numbered from 0 in the order of the log.
  std::function<bool(std::size_t range)> range_ready = {};
  std::function<void(std::size_t range, const net_struct&)> range_entry = {};
  std::function<void(std::size_t range)> range_read = {};
};

// The pass of do_totals over ranges of the freshly opened log; nothing
// (and nothing done) when the plan leaves the log to one thread, or the
// threads, streams or memory of the ranges can't be had: a memory shortage
// in any range stops them all, and what they held is let go before the
// caller reads the log in one thread. While the ranges are read, this thread
// calls `found` for the entries found, in order, and `block` every few
// milliseconds (the log's stream is then lent to a range's thread: neither
// may use it; it is back at the log's start after the pass); a termination
// signal stops every range and ends the pass with ProgramExit{128 + n}. Any
// other exception a range ends with (the first in the order of the log) is
// thrown once all have stopped.
// With `held`: the entry a range's parse met the end of the log with, when
// it is the last entry parsed, is left out of the totals and handed there
// (see do_totals).
std::optional<LogPass> index_and_total_in_ranges(LogState& log, net_struct& entry,
                                                 total_struct& totals, const EntryFound& found,
                                                 const BlockRead& block,
                                                 const RangedRead& how = {},
                                                 std::unique_ptr<net_struct>* held = nullptr);

}  // namespace kestravo
