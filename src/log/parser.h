// SPDX-License-Identifier: MIT
// The entry parser: fills a record from one indexed entry of the open log.
#pragma once

#include <cstdint>

#include "log/log_index.h"
#include "log/net_struct.h"

namespace kestravo {

// Parses entry `recnum` (0 <= recnum <= log.num_recs) of the open log into
// `record`. Throws platform::OutOfMemory when no scratch block can be had.
// Any bytes at all give a parse that ends within the record's capacities.
void read_log_entry(LogState& log, int recnum, net_struct& record);
// The same parse with each line rule's general way alone (the usual shapes
// of lines take a shorter way otherwise, to the same result): what the
// tests hold the parse against.
void read_log_entry_by_general_ways(LogState& log, int recnum, net_struct& record);
// The same parse of the entry that starts at byte `offset`, as a read that
// parses the entries it finds knows where each starts.
void read_log_entry_at(LogState& log, std::int64_t offset, net_struct& record);

}  // namespace kestravo
