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
#include "log/parser.h"
#include "files/text_stream.h"
#include "system/offset_list.h"
#include "system/scratch_block.h"

namespace kestravo {

// Called with each entry once it is parsed, in the order of the log.
using EntryParsed = std::function<void(const net_struct&)>;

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


namespace log_pass_detail {

// The stream's watch and block hook last as long as the pass, however it ends.
class PassScope {
 public:
  PassScope(platform::TextStream& stream, platform::OffsetList& starts, const BlockRead& block,
            std::int64_t limit);
  ~PassScope();
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  platform::TextStream& stream_;
};

// Puts the starts from `announced` to the end of `noted` into the log's
// index, counting and announcing each; returns how many `noted` holds. Out
// of line: called once for the many starts a block holds, it leaves the
// parse loop its registers.
std::size_t announce_starts(LogState& log, const platform::OffsetList& noted, std::size_t announced,
                            const EntryFound& found);

}  // namespace log_pass_detail

// index_and_parse with `parsed` called as it is, inline: the summing passes
// hand every entry on this way, at no call of their own.
template <class Parsed>
LogPass index_and_parse_each(LogState& log, net_struct& entry, const EntryFound& found,
                             const Parsed& parsed, const BlockRead& block = {},
                             std::int64_t limit = platform::TextStream::kNoLimit) {
  platform::TextStream& stream = *log.net_log_file;
  LogPass pass;
  // The starts the watch has noted, put into the index, counted and
  // announced as they come, and held until each entry is parsed (the index
  // keeps few of them); the list starts again once all it holds are done.
  platform::OffsetList noted;
  std::size_t announced = 0;
  std::size_t next_unparsed = 0;
  int parsed_count = 0;  // kept apart from `pass` so that it keeps a register
  auto announce = [&] {
    if (announced < noted.size())
      announced = log_pass_detail::announce_starts(log, noted, announced, found);
    if (pass.out_of_memory || next_unparsed == announced) {
      noted.restart();
      announced = next_unparsed = 0;
    }
  };
  log_pass_detail::PassScope scope(stream, noted, block, limit);
  for (;;) {
    announce();
    if (pass.out_of_memory || next_unparsed == announced) {
      if (!stream.watch_next()) break;
      continue;
    }
    // The entries announced are parsed one after another, until a parse
    // has read on into bytes where the watch notes more starts: those are
    // announced first, as they were found first.
    do {
      try {
        read_log_entry_at(log, noted[next_unparsed], entry);
      } catch (const platform::OutOfMemory&) {
        // The rest is still indexed; the caller reports the shortage.
        pass.out_of_memory = true;
        break;
      }
      ++parsed_count;
      ++next_unparsed;
      parsed(entry);
    } while (next_unparsed < announced && noted.size() == announced);
  }
  announce();
  pass.parsed = parsed_count;
  pass.reached_limit = stream.reached_watch_limit();
  return pass;
}

}  // namespace kestravo
