// SPDX-License-Identifier: MIT
#include "log/log_pass.h"

#include "log/parser.h"
#include "system/scratch_block.h"
#include "files/text_stream.h"

namespace kestravo {

namespace {

// The stream's watch and block hook last as long as the pass, however it ends.
class PassScope {
 public:
  PassScope(platform::TextStream& stream, platform::OffsetList& starts, const BlockRead& block,
            std::int64_t limit)
      : stream_(stream) {
    stream_.watch_line_starts('=', kEntryPieceChars, starts, limit);
    stream_.on_each_block(block);
  }
  ~PassScope() {
    stream_.end_watch();
    stream_.on_each_block({});
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  platform::TextStream& stream_;
};

}  // namespace

LogPass index_and_parse(LogState& log, net_struct& entry, const EntryFound& found,
                        const EntryParsed& parsed, const BlockRead& block, std::int64_t limit) {
  platform::TextStream& stream = *log.net_log_file;
  LogPass pass;
  // The starts the watch has noted, put into the index, counted and
  // announced as they come, and held until each entry is parsed (the index
  // keeps few of them); the list starts again once all it holds are done.
  platform::OffsetList noted;
  std::size_t announced = 0;
  std::size_t next_unparsed = 0;
  auto announce = [&] {
    for (; announced < noted.size(); ++announced) {
      log.file_pos.push_back(noted[announced]);
      ++log.num_recs;
      if (found) found();
    }
    if (pass.out_of_memory || next_unparsed == announced) {
      noted.restart();
      announced = next_unparsed = 0;
    }
  };
  PassScope scope(stream, noted, block, limit);
  for (;;) {
    announce();
    if (!pass.out_of_memory && next_unparsed < announced) {
      try {
        read_log_entry_at(log, noted[next_unparsed], entry);
      } catch (const platform::OutOfMemory&) {
        // The rest is still indexed; the caller reports the shortage.
        pass.out_of_memory = true;
        continue;
      }
      ++pass.parsed;
      ++next_unparsed;
      if (parsed) parsed(entry);
    } else if (!stream.watch_next()) {
      break;
    }
  }
  announce();
  pass.reached_limit = stream.reached_watch_limit();
  return pass;
}

}  // namespace kestravo
