// SPDX-License-Identifier: MIT
#include "driver/followed_entries.h"

#include <algorithm>
#include <utility>

#include "driver/growth_scan.h"
#include "export/entry_json.h"
#include "log/parser.h"

namespace kestravo {

namespace {

std::int64_t last_start(const LogState& log) {
  return log.has_entries() ? log.file_pos.last_offset() : -1;
}

LogInfo info_of(const LogState& log) {
  return {log.lognum, "NETDAT" + std::to_string(log.lognum) + ".LOG", "", log.num_recs + 1};
}

}  // namespace

FollowedEntries::FollowedEntries(const Selection& selection, int entry_option, LineOut out)
    : selection_(selection), entry_option_(entry_option), out_(std::move(out)) {}

bool FollowedEntries::start(LogState&& log, Clock::time_point now) {
  std::unique_ptr<platform::TextStream> scan_stream = log.net_log_file->share();
  if (!scan_stream) return false;
  // What the file followed before wrote stays counted: its numbers go on
  // with their next revision.
  if (log_.net_log_file) {
    written_.push_back(!last_line_.empty());
    written_before_.push_back(std::move(written_));
  }
  written_.clear();
  last_line_.clear();
  log_ = std::move(log);
  if (entry_option_ >= 0 && log_.has_entries())
    selection_.entry = std::clamp(entry_option_, 0, log_.num_recs) + 1;
  scan_stream_ = std::move(scan_stream);
  for (int k = 0; k < log_.num_recs; ++k) {
    offer(k);
    written_.push_back(!last_line_.empty());
    last_line_.clear();
  }
  if (log_.has_entries()) offer(log_.num_recs);
  scan_from_ = log_.has_entries() ? last_start(log_) : 0;
  const GrowthScan scan = scan_growth(*scan_stream_, scan_from_, last_start(log_), [](auto) {});
  seen_end_ = looked_at_end_ = scan.end;
  line_ended_ = scan.line_ended;
  last_growth_ = now;
  last_header_ = log_.has_entries() ? first_read_at(*log_.net_log_file, last_start(log_)) : "";
  return true;
}

int FollowedEntries::lines_before(int k) const {
  int lines = 0;
  for (const std::vector<bool>& file : written_before_)
    if (static_cast<std::size_t>(k) < file.size() && file[static_cast<std::size_t>(k)]) ++lines;
  if (static_cast<std::size_t>(k) < written_.size() && written_[static_cast<std::size_t>(k)])
    ++lines;
  if (k == log_.num_recs && !last_line_.empty()) ++lines;
  if (const auto more = rewritten_.find(k); more != rewritten_.end()) lines += more->second;
  return lines;
}

// Writes entry k (the last one, or the one completed just now) when it is
// selected, or was written before and has changed since.
void FollowedEntries::offer(int k) {
  read_log_entry(log_, k, *entry_);
  const LogInfo info = info_of(log_);
  write_entry_json(json_, info, k + 1, *entry_, EntryForm::line);
  const bool written = k == log_.num_recs && !last_line_.empty();
  if (written ? json_.text() == last_line_ : !selects(selection_, k + 1, *entry_)) return;
  // Its revision: the lines written of its number before this one.
  const int revision = lines_before(k);
  if (written) ++rewritten_[k];
  last_line_.assign(json_.text());
  if (revision == 0) {
    out_(json_.text());
    return;
  }
  write_entry_json(revised_, info, k + 1, *entry_, EntryForm::line, revision);
  out_(revised_.text());
}

// The last entry is complete: a header follows it.
void FollowedEntries::settle_pending() {
  offer(log_.num_recs);
  written_.push_back(!last_line_.empty());
  last_line_.clear();
}

void FollowedEntries::finish_file() {
  if (log_.has_entries()) offer(log_.num_recs);
}

void FollowedEntries::take_growth(Clock::time_point now) {
  const GrowthScan scan =
      scan_growth(*scan_stream_, scan_from_, last_start(log_), [this](std::int64_t at) {
        if (log_.has_entries()) settle_pending();
        log_.file_pos.push_back(at);
        log_.file_pos.let_go_before(static_cast<std::int64_t>(log_.file_pos.size()));
        ++log_.num_recs;
      });
  line_ended_ = scan.line_ended;
  if (scan.end != seen_end_) {
    seen_end_ = scan.end;
    last_growth_ = now;
  }
  if (log_.has_entries()) last_header_ = first_read_at(*log_.net_log_file, last_start(log_));
}

int FollowedEntries::quiet_due_in_ms(Clock::time_point now) const {
  if (!log_.has_entries() || !line_ended_ || seen_end_ == looked_at_end_) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_growth_ + kQuiet - now);
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

void FollowedEntries::write_when_quiet(Clock::time_point now) {
  if (quiet_due_in_ms(now) != 0) return;
  looked_at_end_ = seen_end_;
  offer(log_.num_recs);
}

bool FollowedEntries::written_anew() const {
  if (!log_.has_entries()) return false;
  const std::string now = first_read_at(*log_.net_log_file, last_start(log_));
  return now.compare(0, last_header_.size(), last_header_) != 0;
}

}  // namespace kestravo
