// SPDX-License-Identifier: MIT
// One read of a freshly opened log that both indexes it and parses every
// entry it indexes, as start-up and a change of log need them. Each entry is
// parsed exactly as a parse by seek (read_log_entry) parses it: the index is
// searched block by block as the reads pass, and a parse begins where its
// entry starts, in the block just read.
#pragma once

#include <cstdint>
#include <functional>

#include "log/log_index.h"
#include "log/net_struct.h"
#include "files/text_stream.h"

namespace kestravo {

// Called with each entry once it is parsed, in the order of the log.
using EntryParsed = std::function<void(const net_struct&)>;
// Called after each block the pass reads: long work looks at the clock there.
using BlockRead = std::function<void()>;

// What a pass did: every entry is indexed; they are parsed in order until a
// parse finds no scratch block.
struct LogPass {
  int parsed = 0;              // entries parsed (and handed to `parsed`)
  bool out_of_memory = false;  // the parse of entry `parsed` found no scratch block
  bool reached_limit = false;  // the index ended at the limit, not at the end of the file
};

// Indexes the freshly opened log (its index empty) as get_file_positions
// does, calling `found` once per entry found, and parses each entry into
// `entry`, calling `parsed` with it. `entry` ends holding the last entry
// parsed. A read error ends the pass like the end of the file.
//
// The index starts where the log's stream stands, which for a part of a log
// is right after a newline (or at its start). With a limit, it ends there:
// only the entries whose '=' lies before it are indexed, each still parsed
// to its end wherever that is.
LogPass index_and_parse(LogState& log, net_struct& entry, const EntryFound& found,
                        const EntryParsed& parsed, const BlockRead& block = {},
                        std::int64_t limit = platform::TextStream::kNoLimit);

}  // namespace kestravo
