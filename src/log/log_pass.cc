// SPDX-License-Identifier: MIT
#include "log/log_pass.h"

#include <vector>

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
  // announced as they come; each is held here until its entry is parsed
  // (the index keeps few of them).
  platform::OffsetList noted;
  std::vector<std::int64_t> unparsed;
  std::size_t next_unparsed = 0;
  auto announce = [&] {
    if (next_unparsed == unparsed.size()) {
      unparsed.clear();
      next_unparsed = 0;
    }
    for (std::size_t i = 0; i < noted.size(); ++i) {
      const std::int64_t start = noted[i];
      log.file_pos.push_back(start);
      if (!pass.out_of_memory) unparsed.push_back(start);
      ++log.num_recs;
      if (found) found();
    }
    noted.restart();
  };
  PassScope scope(stream, noted, block, limit);
  for (;;) {
    announce();
    if (!pass.out_of_memory && next_unparsed < unparsed.size()) {
      try {
        read_log_entry_at(log, unparsed[next_unparsed], entry);
      } catch (const platform::OutOfMemory&) {
        // The rest is still indexed; the caller reports the shortage.
        pass.out_of_memory = true;
        std::vector<std::int64_t>().swap(unparsed);
        next_unparsed = 0;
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
