// SPDX-License-Identifier: MIT
#include "driver/log_follow.h"

#include <cstring>
#include <vector>

#include "driver/growth_scan.h"
#include "driver/run_state.h"
#include "files/text_stream.h"
#include "log/log_index.h"
#include "log/parser.h"
#include "totals/do_totals.h"
#include "totals/totals_accumulator.h"

namespace kestravo {

namespace {

using platform::LogCheck;
using platform::OpenFileChange;
using platform::PathState;

std::int64_t last_start(const LogState& log) {
  return log.has_entries() ? log.file_pos.last_offset() : -1;
}

// The sums of entries 0 .. n - 1, each parsed by seek: the one read of
// the log it takes when the entry a read of the log left last changes
// (the log was read while the host was writing it).
std::unique_ptr<total_struct> sums_of_first(LogState& log, int n, net_struct& entry) {
  auto sums = std::make_unique<total_struct>();
  TotalsAccumulator add(*sums);
  for (int k = 0; k < n; ++k) {
    read_log_entry(log, k, entry);
    add.add(entry);
  }
  return sums;
}

template <class T, std::size_t N>
bool same_items(const T (&a)[N], const T (&b)[N], int count) {
  for (int i = 0; i < count; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}
template <std::size_t M, std::size_t N>
bool same_texts(const char (&a)[M][N], const char (&b)[M][N], int count) {
  for (int i = 0; i < count && i < static_cast<int>(M); ++i)
    if (std::strcmp(a[i], b[i]) != 0) return false;
  return true;
}

// Two parses of an entry alike in everything a screen or the totals use.
bool same_entry(const net_struct& a, const net_struct& b) {
  return a.node == b.node && a.tofrom == b.tofrom && a.sent == b.sent && a.rcvd == b.rcvd &&
         std::strcmp(a.date, b.date) == 0 && std::strcmp(a.time, b.time) == 0 &&
         std::strcmp(a.network, b.network) == 0 && std::strcmp(a.connstr, b.connstr) == 0 &&
         std::strcmp(a.used, b.used) == 0 && a.compression == b.compression &&
         a.totalmsg == b.totalmsg && a.totalk == b.totalk && a.localmsg == b.localmsg &&
         a.localk == b.localk && a.numnodes == b.numnodes &&
         same_items(a.nodes, b.nodes, a.numnodes) && same_items(a.nodemsg, b.nodemsg, a.numnodes) &&
         same_items(a.nodek, b.nodek, a.numnodes) && a.filesgot == b.filesgot &&
         same_texts(a.gotfile, b.gotfile, a.filesgot) && a.errorsgot == b.errorsgot &&
         same_texts(a.errormsg, b.errormsg, a.errorsgot) && a.dupesgot == b.dupesgot &&
         same_items(a.dupeposts, b.dupeposts, a.dupesgot) && a.subsgot == b.subsgot &&
         same_texts(a.subreqs, b.subreqs, a.subsgot);
}

// Parses entry k; `met_end` says whether the parse met the end of the log,
// so that bytes appended later may still change it.
void parse_into(LogState& log, int k, net_struct& entry, bool& met_end) {
  read_log_entry(log, k, entry);
  met_end = log.net_log_file->eof();
}

// The sums the read of the log left hold its last entry as it was then,
// and the entry has changed (the log was read while the host was writing
// it): the log is summed again as start-up sums it (in ranges, where it is
// big), by a stream of its own over the open file, and followed on from
// there. False, and nothing changed, when that read can't be made.
bool sum_again(RunState& run) {
  LogState fresh;
  fresh.lognum = run.log.lognum;
  fresh.net_log_file = run.log.net_log_file->share();
  if (!fresh.net_log_file) return false;
  auto totals = std::make_unique<total_struct>();
  auto entry = std::make_unique<net_struct>();
  std::unique_ptr<total_struct> without_last;
  const LogPass pass = do_totals(fresh, *entry, *totals, {}, {}, {}, &without_last);
  if (pass.out_of_memory || fresh.num_recs < run.log.num_recs) return false;
  run.log.file_pos = std::move(fresh.file_pos);
  run.log.num_recs = fresh.num_recs;
  run.totals = *totals;
  run.pass = pass;
  run.follow.sums_without_last = std::move(without_last);
  start_following(run);
  return true;
}

// Indexes and sums what the log grew by, an entry at a time, holding only
// the entries that stay pending. The entries that may have changed are
// parsed again (the pending ones) or for the first time (the new ones);
// those that now end before the end of the log settle into the sums.
LogGrowth take_growth(RunState& run) {
  LogFollow& follow = run.follow;
  LogState& log = run.log;
  const int old_count = log.num_recs + 1;
  const int first = follow.first_pending;
  if (follow.holds_first_pending && !follow.pending.empty()) {
    auto now = std::make_unique<net_struct>();
    bool met_end = false;
    parse_into(log, first, *now, met_end);
    const bool shown = log.entrynum == first;
    if (!same_entry(*now, *follow.pending.front()) && sum_again(run))
      return shown ? LogGrowth::kShownEntry : LogGrowth::kMoreEntries;
  }
  // Where the parses begin, known before the index grows past it.
  const std::int64_t first_at = first < old_count ? seek_entry(log, first) : -1;
  // The sparse rule of the index holds for what it grows by (the last
  // start is always known).
  const GrowthScan scan =
      scan_growth(*log.net_log_file, follow.scan_from, last_start(log), [&log](std::int64_t at) {
        log.file_pos.push_back(at);
        ++log.num_recs;
      });
  const int count = log.num_recs + 1;
  if (count == old_count && scan.end == follow.seen_end) return LogGrowth::kNone;
  follow.seen_end = scan.end;
  if (first_at >= 0) log.file_pos.found({first, first_at});

  bool shown_changed = old_count == 0 && count > 0;
  bool holds = follow.holds_first_pending;  // the sums hold the first pending entry
  auto entry = std::make_unique<net_struct>();
  std::unique_ptr<total_struct> settled_sums;
  std::vector<std::unique_ptr<net_struct>> still_pending;
  int settled = count;  // the first entry that is still pending
  for (int k = first; k < count; ++k) {
    bool met_end = false;
    parse_into(log, k, *entry, met_end);
    const auto i = static_cast<std::size_t>(k - first);
    if (i < follow.pending.size()) {
      const bool same = same_entry(*entry, *follow.pending[i]);
      if (!same && log.entrynum == k) shown_changed = true;
      if (i == 0 && holds && !same) {
        // The sums held it as it was and the log could not be summed
        // again: they are made again without it, entry by entry.
        auto scratch = std::make_unique<net_struct>();
        follow.sums = sums_of_first(log, first, *scratch);
        holds = false;
      }
    }
    if (!settled_sums) settled_sums = std::make_unique<total_struct>(*follow.sums);
    if (met_end && settled == count) settled = k;
    if (settled < count)
      still_pending.push_back(std::make_unique<net_struct>(*entry));
    else if (!(holds && k == first))
      TotalsAccumulator(*settled_sums, TotalsAccumulator::Resume{}).add(*entry);
  }
  if (holds && settled > first) holds = false;
  if (settled_sums) follow.sums = std::move(settled_sums);

  auto shown = std::make_unique<total_struct>(*follow.sums);
  TotalsAccumulator add(*shown, TotalsAccumulator::Resume{});
  for (std::size_t i = holds ? 1 : 0; i < still_pending.size(); ++i) add.add(*still_pending[i]);
  run.totals = *shown;

  follow.holds_first_pending = holds;
  follow.first_pending = settled;
  follow.pending = std::move(still_pending);
  follow.last_header = first_read_at(*log.net_log_file, last_start(log));
  return shown_changed ? LogGrowth::kShownEntry : LogGrowth::kMoreEntries;
}

// True when the first read of the last entry is no longer what it was: a
// read may only have grown since (a header line still being written).
bool header_gone(const LogFollow& follow, const LogState& log) {
  if (!log.has_entries()) return false;
  const std::string now = first_read_at(*log.net_log_file, last_start(log));
  return now.compare(0, follow.last_header.size(), follow.last_header) != 0;
}

// Reads the log under its name anew as S does, once it holds an entry;
// until then (or while it can't be opened) the old picture stays.
bool read_anew(RunState& run) {
  LogState fresh;
  fresh.lognum = run.log.lognum;
  if (!open_log(fresh, run.logdir)) return false;
  {
    std::unique_ptr<platform::TextStream> probe = fresh.net_log_file->share();
    if (!probe || probe->skip_to_line_starting('=', kEntryPieceChars) < 0) return false;
  }
  auto totals = std::make_unique<total_struct>();
  auto entry = std::make_unique<net_struct>();
  std::unique_ptr<total_struct> without_last;
  const LogPass pass = do_totals(fresh, *entry, *totals, {}, {}, {}, &without_last);
  if (!fresh.has_entries() || pass.out_of_memory) return false;
  run.log = std::move(fresh);
  run.totals = *totals;
  run.follow.sums_without_last = std::move(without_last);
  run.net_log = *entry;
  run.pass = pass;
  run.log.entrynum = 0;
  run.total = 0;
  start_following(run);
  return true;
}

}  // namespace

LogGrowth start_following(RunState& run) {
  LogFollow& follow = run.follow;
  // One watch for the run, moved from log to log.
  std::unique_ptr<platform::LogWatch> watch = std::move(follow.watch);
  std::unique_ptr<total_struct> without_last = std::move(follow.sums_without_last);
  stop_following(run);
  LogState& log = run.log;
  if (!follow.enabled || !log.net_log_file || log.net_log_file->descriptor() < 0)
    return LogGrowth::kNone;
  if (watch)
    watch->retarget(log.net_log_file->path(), log.net_log_file->descriptor());
  else
    watch = std::make_unique<platform::LogWatch>(log.net_log_file->path(),
                                                 log.net_log_file->descriptor());
  follow.watch = std::move(watch);
  follow.scan_from = log.has_entries() ? last_start(log) : 0;
  // Entries the host appended since the index was made (while the totals
  // were summed after the first screen, say) are no growth the watch will
  // see: they are taken below, as growth.
  const std::int64_t indexed_from = follow.scan_from;
  bool appended = false;
  follow.seen_end = scan_growth(*log.net_log_file, follow.scan_from, last_start(log),
                                [&appended](auto) { appended = true; })
                        .end;
  follow.last_header = log.has_entries() ? first_read_at(*log.net_log_file, last_start(log)) : "";
  // The read summed every entry. The last one may still change, unless its
  // parse ended before the end of the log; those before it are settled.
  // When the read kept its sums without the last entry, that entry is
  // summed as it stands now and again whenever it changes, without a read
  // of the log.
  const bool without = without_last != nullptr;
  follow.sums = without ? std::move(without_last) : std::make_unique<total_struct>(run.totals);
  follow.pending.clear();
  follow.first_pending = log.num_recs + 1;
  follow.holds_first_pending = false;
  if (log.has_entries()) {
    bool met_end = false;
    auto last = std::make_unique<net_struct>();
    parse_into(log, log.num_recs, *last, met_end);
    if (without) {
      run.totals = *follow.sums;
      TotalsAccumulator(run.totals, TotalsAccumulator::Resume{}).add(*last);
      // An entry that ended meanwhile is settled as it stands.
      if (!met_end) *follow.sums = run.totals;
    }
    if (met_end) {
      follow.first_pending = log.num_recs;
      follow.pending.push_back(std::move(last));
      follow.holds_first_pending = !without;
    }
  }
  if (!appended) return LogGrowth::kNone;
  follow.scan_from = indexed_from;
  return take_growth(run);
}

void stop_following(RunState& run) {
  LogFollow& follow = run.follow;
  follow.watch.reset();
  follow.sums.reset();
  follow.pending.clear();
  follow.last_header.clear();
  follow.rewritten = false;
  follow.scan_from = follow.seen_end = 0;
}

bool following(const RunState& run) { return run.follow.watch != nullptr; }

LogGrowth follow_step(RunState& run) {
  LogFollow& follow = run.follow;
  if (!follow.watch) return LogGrowth::kNone;
  const LogCheck check = follow.watch->check();
  LogGrowth growth = LogGrowth::kNone;
  if (check.open == OpenFileChange::kShrunk || check.open == OpenFileChange::kGone ||
      (check.open != OpenFileChange::kSame && header_gone(follow, run.log)))
    follow.rewritten = true;
  // A log renamed away is read to its end first: calls appended just
  // before the rename count.
  if (!follow.rewritten && check.open == OpenFileChange::kGrew) growth = take_growth(run);
  if ((follow.rewritten || check.path == PathState::kOtherFile) && read_anew(run))
    return LogGrowth::kReadAnew;
  return growth;
}

}  // namespace kestravo
