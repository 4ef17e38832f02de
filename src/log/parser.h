// The entry parser: fills net_log from one indexed entry of the open log.
#pragma once

namespace kestravo {

// Parses entry `recnum` (0 <= recnum <= num_recs) of the open log into
// net_log. Stops the program with fatal error 1 when no scratch block can be
// had. Any bytes at all give a parse that ends within the record's capacities.
void read_log_entry(int recnum);

}  // namespace kestravo
