// SPDX-License-Identifier: MIT
#include "log/log_pass.h"

#include "system/worker_threads.h"

namespace kestravo {

namespace log_pass_detail {

PassScope::PassScope(platform::TextStream& stream, platform::OffsetList& starts,
                     const BlockRead& block, std::int64_t limit)
    : stream_(stream) {
  // The pass reads the whole log in this one stream: on a processor of its
  // own, in long blocks, fewer reads. Where there are more, the read in
  // ranges reads the long logs, and this pass the small ones and those of
  // few entries, whose memory the short blocks keep small.
  if (platform::usable_processors() <= 1) stream_.read_long_blocks();
  stream_.watch_line_starts('=', kEntryPieceChars, starts, limit);
  stream_.on_each_block(block);
}

PassScope::~PassScope() {
  stream_.end_watch();
  stream_.on_each_block({});
}

std::size_t announce_starts(LogState& log, const platform::OffsetList& noted, std::size_t announced,
                            const EntryFound& found) {
  // Announcing calls out, so the list's size is looked at after each.
  for (; announced < noted.size(); ++announced) {
    log.file_pos.push_back(noted[announced]);
    ++log.num_recs;
    if (found) found();
  }
  return announced;
}

}  // namespace log_pass_detail

LogPass index_and_parse(LogState& log, net_struct& entry, const EntryFound& found,
                        const EntryParsed& parsed, const BlockRead& block, std::int64_t limit) {
  return index_and_parse_each(
      log, entry, found,
      [&parsed](const net_struct& e) {
        if (parsed) parsed(e);
      },
      block, limit);
}

}  // namespace kestravo
