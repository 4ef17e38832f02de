// SPDX-License-Identifier: MIT
#include "driver/followed_entries.h"

#include <algorithm>
#include <utility>

#include "driver/growth_scan.h"
#include "export/entry_json.h"
#include "export/json_writer.h"
#include "export/log_export.h"
#include "system/scratch_block.h"
#include "totals/totals_accumulator.h"
#include "log/parser.h"

namespace kestravo {

namespace {

// Turns a growing log into JSON lines. A start replaces the log followed and writes its selected
// entries; growth then extends the index, and each new header settles the entry before it, which
// is offered a last time. Only the last entry stays open: its line is kept in last_line_ and
// compared at each later offer, while the entries before it are reduced to a bit each in written_.
// The quiet check works from the end and the line state that take_growth leaves, so growth is
// taken first.
std::int64_t last_start(const LogState& log) {
  return log.has_entries() ? log.file_pos.last_offset() : -1;
}

LogInfo info_of(const LogState& log) {
  return {log.lognum, "NETDAT" + std::to_string(log.lognum) + ".LOG", "", log.num_recs + 1};
}

// The first read's parts as lines, noting which entries they hold and the
// line of the last one written.
class FirstPassLines : public LogWriter {
 public:
  FirstPassLines(const FollowedEntries::LineOut& out, std::vector<bool>& written)
      : out_(out), written_(written) {}
  void begin(const Selection&) override {}
  void begin_log(const LogInfo& log) override { head_ = entry_json_head(log, EntryForm::line); }
  double output_per_entry() const override { return 650; }  // as the JSON writers
  std::unique_ptr<EntryPart> make_part(const Selection& selection) const override {
    return std::make_unique<JsonPart>(selection);
  }
  // `first` counts from 1 and s.index from 0: with first = 101, index 2 is entry 103, and its bit
  // is 102. The part's text holds only what follows the number, and unselected entries keep the
  // false that the resize gives them.
  void write_part(const LogInfo&, int first, const EntryPart& part) override {
    written_.resize(static_cast<std::size_t>(first - 1 + part.entries()), false);
    std::size_t from = 0;
    for (const EntryPart::Selected& s : part.selected()) {
      line_.assign(head_).append(std::to_string(first + s.index));
      line_.append(part.text(), from, s.end - from);
      from = s.end;
      out_(line_);
      written_[static_cast<std::size_t>(first - 1 + s.index)] = true;
    }
  }
  void end(std::span<const LogInfo>, const total_struct&) override {}
  // The line of the entry written last.
  const std::string& last_line() const { return line_; }

 private:
  const FollowedEntries::LineOut& out_;
  std::vector<bool>& written_;
  std::string head_;
  std::string line_;
};

}  // namespace

FollowedEntries::FollowedEntries(const Selection& selection, int entry_option, LineOut out)
    : selection_(selection), entry_option_(entry_option), out_(std::move(out)) {}

bool FollowedEntries::take_log(LogState&& log) {
  // Shared before anything is changed, so that a failure leaves the old log and its records whole.
  std::unique_ptr<platform::TextStream> scan_stream = log.net_log_file->share();
  if (!scan_stream) return false;
  // What the file followed before wrote stays counted: its numbers go on
  // with their next revision.
  if (log_.net_log_file) {
    // The last entry has no bit while it is open; it gets one here, so that bit k stands for entry
    // k throughout the file.
    written_.push_back(!last_line_.empty());
    written_before_.push_back(std::move(written_));
  }
  written_.clear();
  last_line_.clear();
  log_ = std::move(log);
  scan_stream_ = std::move(scan_stream);
  return true;
}

bool FollowedEntries::start(LogState&& log, Clock::time_point now) {
  if (!take_log(std::move(log))) return false;
  if (entry_option_ >= 0 && log_.has_entries())
    selection_.entry = std::clamp(entry_option_, 0, log_.num_recs) + 1;
  for (int k = 0; k < log_.num_recs; ++k) {
    offer(k);
    // offer leaves a line only when it wrote one, so last_line_ tells whether entry k went out;
    // clearing it lets the next entry begin as unwritten.
    written_.push_back(!last_line_.empty());
    last_line_.clear();
  }
  if (log_.has_entries()) offer(log_.num_recs);
  watch_from_end(now);
  return true;
}

bool FollowedEntries::start_fresh(LogState&& log, Clock::time_point now, const RangedRead& how) {
  if (!take_log(std::move(log))) return false;
  LogInfo info = info_of(log_);
  info.entries = -1;
  FirstPassLines lines(out_, written_);
  auto totals = std::make_unique<total_struct>();
  TotalsAccumulator sums(*totals);
  if (export_fresh_log(log_, info, selection_, sums, lines, how).out_of_memory)
    throw platform::OutOfMemory();
  // The last entry's bit is its line, kept to tell a change from the same.
  written_.resize(static_cast<std::size_t>(log_.num_recs + 1), false);
  if (log_.has_entries()) {
    // Without its bit set, the line held by the writer would be an earlier entry's.
    if (written_.back()) last_line_ = lines.last_line();
    written_.pop_back();
  }
  watch_from_end(now);
  return true;
}

void FollowedEntries::watch_from_end(Clock::time_point now) {
  scan_from_ = log_.has_entries() ? last_start(log_) : 0;
  const GrowthScan scan = scan_growth(*scan_stream_, scan_from_, last_start(log_), [](auto) {});
  seen_end_ = looked_at_end_ = scan.end;
  line_ended_ = scan.line_ended;
  last_growth_ = now;
  last_header_ = log_.has_entries() ? first_read_at(*log_.net_log_file, last_start(log_)) : "";
}

// An entry written in an earlier file, and once more there after a change, counts 1 for its bit
// and 1 in rewritten_: its first line in a new file is revision 2.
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
  // Once the last entry is written, any difference sends it again, whatever the selection says;
  // before that the selection decides.
  if (written ? json_.text() == last_line_ : !selects(selection_, k + 1, *entry_)) return;
  // Its revision: the lines written of its number before this one.
  const int revision = lines_before(k);
  // Raised only after lines_before has counted, or the revision would include the line about to be
  // written.
  if (written) ++rewritten_[k];
  // Kept without the revision, since the next offer compares it with text that has none.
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

// Leaves last_line_ in place: take_log reads it to count this entry as written.
void FollowedEntries::finish_file() {
  if (log_.has_entries()) offer(log_.num_recs);
}

void FollowedEntries::take_growth(Clock::time_point now) {
  const GrowthScan scan =
      scan_growth(*scan_stream_, scan_from_, last_start(log_), [this](std::int64_t at) {
        // The old last entry is settled while num_recs still names it. Its parse reads through the
        // log's own stream, so the scan under way on scan_stream_ keeps its place.
        if (log_.has_entries()) settle_pending();
        log_.file_pos.push_back(at);
        ++log_.num_recs;
      });
  line_ended_ = scan.line_ended;
  if (scan.end != seen_end_) {
    seen_end_ = scan.end;
    last_growth_ = now;
  }
  if (log_.has_entries()) last_header_ = first_read_at(*log_.net_log_file, last_start(log_));
}

// With growth at 0 ms, a call at 500 gives 1500 and one at 2100 gives 0. A half-written line gives
// -1, so it waits for more bytes.
int FollowedEntries::quiet_due_in_ms(Clock::time_point now) const {
  if (!log_.has_entries() || !line_ended_ || seen_end_ == looked_at_end_) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_growth_ + kQuiet - now);
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

void FollowedEntries::write_when_quiet(Clock::time_point now) {
  if (quiet_due_in_ms(now) != 0) return;
  // Marked even when offer writes nothing, or the same bytes would be parsed again on each pass.
  looked_at_end_ = seen_end_;
  offer(log_.num_recs);
}

bool FollowedEntries::written_anew() const {
  if (!log_.has_entries()) return false;
  const std::string now = first_read_at(*log_.net_log_file, last_start(log_));
  // Only the old length is compared: "=ab" that has grown to "=abc" still matches, while a shorter
  // or different read does not.
  return now.compare(0, last_header_.size(), last_header_) != 0;
}

}  // namespace kestravo
