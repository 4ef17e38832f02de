// SPDX-License-Identifier: MIT
#include "driver/log_follow.h"

#include <cstring>
#include <vector>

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

// The first read at `offset`, by a stream of its own, so that no block kept
// from an earlier read hides what the file holds now.
std::string first_read_at(const platform::TextStream& stream, std::int64_t offset) {
  std::unique_ptr<platform::TextStream> fresh = stream.share();
  if (!fresh || !fresh->seek(offset)) return {};
  char buf[kEntryPieceChars + 1];
  const std::size_t n = fresh->read_line(buf, kEntryPieceChars);
  return std::string(buf, n);
}

// The bytes from the search point on: the entry starts past the last one
// indexed, and where the log ends now (at a Ctrl-Z, if it holds one).
struct Scan {
  std::vector<std::int64_t> starts;
  std::int64_t end = 0;
};

// Reads on from follow.scan_from as the indexing reads (pieces of at most
// kEntryPieceChars), and moves the search point to the last read, the one
// that met the end: bytes appended later may lengthen it, never one before.
Scan scan_on(LogFollow& follow, LogState& log) {
  platform::TextStream& stream = *log.net_log_file;
  const std::int64_t indexed = last_start(log);
  Scan scan;
  stream.seek(follow.scan_from);
  for (;;) {
    const std::int64_t at = stream.tell();
    const int first = stream.skip_line(kEntryPieceChars);
    if (first < 0) break;
    follow.scan_from = at;
    if (first == '=' && at > indexed) scan.starts.push_back(at);
  }
  scan.end = stream.tell();
  return scan;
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
std::unique_ptr<net_struct> parse(LogState& log, int k, bool& met_end) {
  auto entry = std::make_unique<net_struct>();
  read_log_entry(log, k, *entry);
  met_end = log.net_log_file->eof();
  return entry;
}

// Indexes and sums what the log grew by. The entries that may have changed
// are parsed again (the pending ones) or for the first time (the new ones);
// those that now end before the end of the log settle into the sums.
LogGrowth take_growth(RunState& run) {
  LogFollow& follow = run.follow;
  LogState& log = run.log;
  const int old_count = log.num_recs + 1;
  const Scan scan = scan_on(follow, log);
  if (scan.starts.empty() && scan.end == follow.seen_end) return LogGrowth::kNone;
  follow.seen_end = scan.end;
  for (std::int64_t at : scan.starts) {
    log.file_pos.push_back(at);
    ++log.num_recs;
  }
  const int count = log.num_recs + 1;
  const int first = follow.first_pending;

  std::vector<std::unique_ptr<net_struct>> now;
  int settled = count;  // the first entry that is still pending
  for (int k = first; k < count; ++k) {
    bool met_end = false;
    now.push_back(parse(log, k, met_end));
    if (met_end && settled == count) settled = k;
  }

  bool shown_changed = old_count == 0 && count > 0;
  bool first_as_summed = false;  // the first pending entry is as the sums hold it
  for (std::size_t i = 0; i < follow.pending.size() && i < now.size(); ++i) {
    const bool same = same_entry(*now[i], *follow.pending[i]);
    if (i == 0) first_as_summed = same;
    if (!same && log.entrynum == first + static_cast<int>(i)) shown_changed = true;
  }
  if (follow.holds_first_pending && !first_as_summed) {
    // The sums held it as it was: they are made again without it.
    auto scratch = std::make_unique<net_struct>();
    follow.sums = sums_of_first(log, first, *scratch);
    follow.holds_first_pending = false;
  }

  auto shown = std::make_unique<total_struct>(*follow.sums);
  TotalsAccumulator add(*shown, TotalsAccumulator::Resume{});
  int k = follow.holds_first_pending ? first + 1 : first;
  if (follow.holds_first_pending && settled > first) follow.holds_first_pending = false;
  for (; k < settled; ++k) add.add(*now[static_cast<std::size_t>(k - first)]);
  if (!follow.holds_first_pending) follow.sums = std::make_unique<total_struct>(*shown);
  for (; k < count; ++k) add.add(*now[static_cast<std::size_t>(k - first)]);
  run.totals = *shown;

  follow.first_pending = follow.holds_first_pending ? first : settled;
  follow.pending.erase(follow.pending.begin(), follow.pending.end());
  for (int i = follow.first_pending - first; i < static_cast<int>(now.size()); ++i)
    follow.pending.push_back(std::move(now[static_cast<std::size_t>(i)]));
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
  const LogPass pass = do_totals(fresh, *entry, *totals, {});
  if (!fresh.has_entries() || pass.out_of_memory) return false;
  run.log = std::move(fresh);
  run.totals = *totals;
  run.net_log = *entry;
  run.pass = pass;
  run.log.entrynum = 0;
  run.total = 0;
  start_following(run);
  return true;
}

}  // namespace

void start_following(RunState& run) {
  LogFollow& follow = run.follow;
  stop_following(run);
  LogState& log = run.log;
  if (!follow.enabled || !log.net_log_file || log.net_log_file->descriptor() < 0) return;
  follow.watch = std::make_unique<platform::LogWatch>(log.net_log_file->path(),
                                                      log.net_log_file->descriptor());
  follow.scan_from = log.has_entries() ? last_start(log) : 0;
  follow.seen_end = scan_on(follow, log).end;
  follow.last_header = log.has_entries() ? first_read_at(*log.net_log_file, last_start(log)) : "";
  // The read summed every entry. The last one may still change, unless its
  // parse ended before the end of the log; those before it are settled.
  follow.sums = std::make_unique<total_struct>(run.totals);
  follow.pending.clear();
  follow.first_pending = log.num_recs + 1;
  follow.holds_first_pending = false;
  if (log.has_entries()) {
    bool met_end = false;
    std::unique_ptr<net_struct> last = parse(log, log.num_recs, met_end);
    if (met_end) {
      follow.first_pending = log.num_recs;
      follow.pending.push_back(std::move(last));
      follow.holds_first_pending = true;
    }
  }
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
