// SPDX-License-Identifier: MIT
// The entries of a log that grows, as --follow writes them: the entries
// there are at once, then each new one as one line once it is complete (the
// next entry's header follows it) or once the log has stood still for
// kQuiet after a line end, and an entry written before, whenever it has
// changed since, again, whole, with its revision. A log started again (a
// new file under its name, or the file written anew) is written from its
// first entry on; each number written before then carries its next
// revision, so the last line of each number is the entry as the log holds
// it. What is held: the sparse index, the last entry's line as written, one
// bit an entry of which entries were written, and the few that were
// written more than once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/json_text.h"
#include "export/selection.h"
#include "log/log_index.h"
#include "log/net_struct.h"

namespace kestravo {

class FollowedEntries {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kQuiet{2000};
  // One line, without its line end.
  using LineOut = std::function<void(std::string_view line)>;

  // `selection` decides which entries are written first; an entry written
  // once is written again whenever it changes. `entry_option`, when at
  // least 0, is E=n (0-based), bounded to each file's entries as it starts.
  FollowedEntries(const Selection& selection, int entry_option, LineOut out);

  // Follows `log` (open and indexed, moved from) from its first entry on,
  // writing every entry it holds now; the file followed before is let go.
  // False, and nothing changed, when no descriptor is left for its reads.
  bool start(LogState&& log, Clock::time_point now);
  // The file followed has ended (a new one took its name): its last entry
  // is complete, and written when it changed since it was written.
  void finish_file();
  // Reads what the log grew by and writes the entries it completed.
  void take_growth(Clock::time_point now);
  // Writes the last entry once the log has stood still for kQuiet after a
  // line end, when it changed since it was last looked at.
  void write_when_quiet(Clock::time_point now);
  // Milliseconds until write_when_quiet has something to do; -1 for never
  // without more growth.
  int quiet_due_in_ms(Clock::time_point now) const;
  // True when the bytes of the last entry's first read are no longer those
  // the file holds: it was cut or written anew.
  bool written_anew() const;

  LogState& log() { return log_; }

 private:
  void offer(int k);
  void settle_pending();
  int lines_before(int k) const;

  Selection selection_;
  int entry_option_;
  LineOut out_;
  LogState log_;
  std::unique_ptr<platform::TextStream> scan_stream_;  // the growth's reads, apart from the parses'
  std::int64_t scan_from_ = 0;
  std::int64_t seen_end_ = 0;
  bool line_ended_ = false;
  Clock::time_point last_growth_{};
  std::int64_t looked_at_end_ = 0;  // the end of the log when the last entry was last parsed
  std::string last_header_;

  // Which entries of this file were written (entries before the last one),
  // and of each file followed before.
  std::vector<bool> written_;
  std::vector<std::vector<bool>> written_before_;
  std::map<int, int> rewritten_;  // the lines of an entry beyond its first in a file
  // The last entry's line as last written, without a revision; empty when
  // it has not been written.
  std::string last_line_;

  std::unique_ptr<net_struct> entry_ = std::make_unique<net_struct>();
  JsonText json_;
  JsonText revised_;
};

}  // namespace kestravo
