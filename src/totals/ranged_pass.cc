// SPDX-License-Identifier: MIT
#include "totals/ranged_pass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "system/cache_line.h"
#include "system/heap.h"
#include "system/program_exit.h"
#include "system/scratch_block.h"
#include "system/signals.h"
#include "files/text_stream.h"
#include "system/worker_threads.h"
#include "totals/sum_every_entry.h"
#include "totals/totals_accumulator.h"
#include "totals/totals_part.h"

namespace kestravo {

namespace {

constexpr std::int64_t kLineSearch = 1 << 20;  // how far a range's first line start is looked for
constexpr int kWatchMs = 10;  // how often this thread looks at the ranges

// Thrown in a range's thread to stop it early.
struct RangeStopped {};

using platform::kCacheLine;

// The entry a range's thread parses into, on lines of its own.
struct alignas(kCacheLine) ThreadEntry {
  net_struct entry{};
};

// One range [from, to) of the log and what its pass found. A range's thread
// writes its results, then sets `ended`; this thread reads them after that.
// Each range's thread writes its range at every entry: a range has cache
// lines of its own, so that no two threads write the same one.
struct alignas(kCacheLine) Range {
  std::int64_t from = 0;
  std::int64_t to = platform::TextStream::kNoLimit;
  EntryIndex starts;  // the range's entries, from its first
  TotalsPart part;
  LogPass pass;
  std::unique_ptr<net_struct> last;  // the entry parsed last, when there is one
  std::unique_ptr<net_struct> held;  // left out of the part: its parse met the end of the log
  std::exception_ptr failure;
  std::exception_ptr failure_after;  // of range_read, read once every thread has ended
  bool stopped = false;  // left unfinished: another range failed, or the pass was left
  std::atomic<int> found{0};  // read while the range is searched
  std::atomic<bool> ended{false};
};

// What a range's thread stops at: the pass is over or another range failed.
struct Stop {
  std::atomic<bool> requested{false};
  std::atomic<bool> failed{false};  // a range ended with an exception
  bool operator()() const { return requested.load(std::memory_order_relaxed); }
};

// What the totals' tables will hold full when the ranges still read are
// joined (a mask of TotalsPart::kNodes and the others), told to those
// ranges as soon as it is known, so that each keeps only what can still
// reach the totals: by the first range as it fills them, then by the join
// as the joined ranges fill them. The node table's nodes are written before
// their bit, once: by the first range's thread while it reads, or by this
// thread once the first range is joined.
struct FirstRangeFills {
  static constexpr unsigned kAll = TotalsPart::kNodes | TotalsPart::kFiles |
                                   TotalsPart::kErrors | TotalsPart::kSubreqs;
  std::atomic<unsigned> tables{0};
  TotalsPart::NodeTable nodes{};

  // Tells that `full` are full (`table` the node table's nodes), by the one
  // thread that may tell at the time.
  void tell(unsigned full, const TotalsPart::NodeTable& table) {
    const unsigned told = tables.load(std::memory_order_relaxed);
    const unsigned fresh = full & ~told;
    if (fresh == 0) return;
    if ((fresh & TotalsPart::kNodes) != 0) nodes = table;
    tables.store(told | fresh, std::memory_order_release);
  }
};

// The first range tells what it has filled; the others settle on what is told.
void settle_part(Range& r, FirstRangeFills& fills) {
  if (r.from == 0) {
    TotalsPart::NodeTable nodes{};
    const unsigned filled = r.part.fills(nodes);
    fills.tell(filled, nodes);
    // Its texts are those the totals will hold; of its nodes, it needs the
    // table's alone.
    if ((filled & TotalsPart::kNodes) != 0) r.part.settle(TotalsPart::kNodes, nodes);
    return;
  }
  const unsigned told = fills.tables.load(std::memory_order_acquire);
  if ((told & ~r.part.settled()) != 0) r.part.settle(told, fills.nodes);
}

// The tables of `t` that are full, and its node table.
unsigned full_tables(const total_struct& t, TotalsPart::NodeTable& nodes) {
  unsigned full = (t.filesgot >= kMaxTotalFiles ? TotalsPart::kFiles : 0u) |
                  (t.errorsgot >= kMaxTotalErrors ? TotalsPart::kErrors : 0u) |
                  (t.subsgot >= kMaxTotalSubreqs ? TotalsPart::kSubreqs : 0u);
  if (t.numnodes >= kMaxTotalNodes) {
    std::copy_n(t.nodes, nodes.size(), nodes.begin());
    full |= TotalsPart::kNodes;
  }
  return full;
}

// Entries found in the first `bytes` of the freshly opened log, the density
// of its entries. The log's own stream looks, and goes back to the start.
int entries_within(platform::TextStream& stream, std::int64_t bytes) {
  platform::OffsetList starts;
  stream.watch_line_starts('=', kEntryPieceChars, starts, bytes);
  while (stream.watch_next()) {
  }
  stream.end_watch();
  stream.seek(0);
  return static_cast<int>(starts.size());
}

// Where the line after offset - 1 starts: right after the first newline at
// or after it, when that is before `bound` (else -1, also when the file ends
// first). Looked for before any range is read, so only a little way.
std::int64_t next_line_start(platform::TextStream& stream, std::int64_t offset,
                             std::int64_t bound) {
  if (offset <= 0) return 0;
  stream.seek(offset - 1);
  char piece[4097];
  while (stream.tell() < bound) {
    const std::size_t got = stream.read_line(piece, sizeof piece - 1);
    if (got == 0) return -1;
    if (piece[got - 1] == '\n') return stream.tell() < bound ? stream.tell() : -1;
  }
  return -1;
}

// The ranges, each starting at a line start, none empty.
std::vector<std::unique_ptr<Range>> make_ranges(platform::TextStream& finder, std::int64_t size,
                                                unsigned count) {
  std::vector<std::unique_ptr<Range>> ranges;
  std::int64_t from = 0;
  for (unsigned i = 1; i <= count; ++i) {
    // A range without a line start of its own is joined to the one before.
    std::int64_t to = platform::TextStream::kNoLimit;
    if (i < count) {
      const std::int64_t at = size / count * i;
      to = next_line_start(finder, at, std::min(size / count * (i + 1), at + kLineSearch));
      if (to < 0 || to <= from) continue;
    }
    auto range = std::make_unique<Range>();
    range->from = from;
    range->to = to;
    ranges.push_back(std::move(range));
    from = to;
  }
  return ranges;
}

// Joins the ranges in the order of the log as soon as each may be, as one
// pass would have made their index, totals and entry: by the thread that
// ends the range that was due, so that a part waits only while a range
// before it is still read, and is let go once joined. A range is taken only
// while fewer than `at_once` ranges from the first one not joined yet are
// held, so that however long one range takes, few parts wait behind it.
class RangeJoin {
 public:
  RangeJoin(LogState& log, total_struct& totals, FirstRangeFills& fills,
            std::vector<std::unique_ptr<Range>>& ranges, std::size_t at_once, Stop& stop)
      : log_(log),
        totals_(totals),
        sums_(totals),
        fills_(fills),
        ranges_(ranges),
        at_once_(at_once),
        stop_(stop) {}

  // In range i's thread, before it is read: waits until it may be held;
  // false when the pass is stopped or complete meanwhile.
  bool wait_to_take(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    joined_.wait(lock, [&] { return stop_() || complete_ || i < next_ + at_once_; });
    return !stop_() && !complete_;
  }

  // In a range's thread once its range has ended (read, stopped or failed):
  // joins every range ended since, up to the first still running or left
  // unfinished.
  void range_ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    join_due();
    joined_.notify_all();
  }

  // What a join failed with (a memory shortage), once every thread has ended.
  std::exception_ptr failure() const { return failure_; }

  // Once every range's thread is started: the ranges are joined from here
  // on (until then, the log may yet be left to one thread).
  void start() {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    join_due();
    joined_.notify_all();
  }

  // After `stop` is requested: no thread keeps waiting to take a range.
  void wake() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    joined_.notify_all();
  }

  // Whether range i is the next to be joined.
  bool due(std::size_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_ && i == next_;
  }

  // True once the pass is complete (every range joined, or one that met the
  // end of the file).
  bool complete() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return complete_;
  }

  // The entries known so far: those joined and those the range after them
  // has found yet.
  int entries_known() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto joined = static_cast<int>(log_.file_pos.size());
    if (complete_ || next_ >= ranges_.size()) return joined;
    return joined + ranges_[next_]->found.load(std::memory_order_relaxed);
  }

  // Once every range's thread has ended.
  LogPass pass() const { return pass_; }
  const net_struct* last() const { return last_.get(); }
  // The entry held out of the sums, when the last range joined held one.
  std::unique_ptr<net_struct> take_held() { return std::move(held_); }

 private:
  // A join that fails stops every range.
  void join_due() {
    try {
      join_ended();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
      stop_.failed = true;
      stop_.requested = true;
    }
  }

  void join_ended() {
    while (started_ && !complete_ && !failure_ && next_ < ranges_.size() && ranges_[next_]->ended &&
           !ranges_[next_]->failure && !ranges_[next_]->stopped) {
      Range& r = *ranges_[next_++];
      log_.file_pos.append(r.starts);
      if (!pass_.out_of_memory) {
        // An entry held out of a range before comes before this one's
        // entries, if it has any.
        if (held_ && r.pass.parsed > 0) {
          sums_.add(*held_);
          held_.reset();
        }
        sums_.add_part(r.part);
        if (r.held) held_ = std::move(r.held);
        pass_.parsed += r.pass.parsed;
        pass_.out_of_memory = r.pass.out_of_memory;
        if (r.last) last_ = std::move(r.last);
      }
      r.starts.clear();
      r.part = TotalsPart();
      r.last.reset();
      r.held.reset();
      // The first range has ended: no range's thread tells any more.
      TotalsPart::NodeTable nodes{};
      fills_.tell(full_tables(totals_, nodes), nodes);
      // A range after one that met the end of the file lies past it.
      if (!r.pass.reached_limit) complete_ = true;
    }
    if (started_ && next_ == ranges_.size()) complete_ = true;
  }

  LogState& log_;
  const total_struct& totals_;
  TotalsAccumulator sums_;
  FirstRangeFills& fills_;
  std::vector<std::unique_ptr<Range>>& ranges_;
  const std::size_t at_once_;
  Stop& stop_;
  std::exception_ptr failure_;
  mutable std::mutex mutex_;
  std::condition_variable joined_;
  LogPass pass_;
  std::unique_ptr<net_struct> last_;
  std::unique_ptr<net_struct> held_;
  std::size_t next_ = 0;  // the first range not joined yet
  bool started_ = false;
  bool complete_ = false;
};

// Sets the flag when left, however, and wakes the threads that wait to take
// a range: the ranges' threads then stop soon.
class StopWhenLeft {
 public:
  StopWhenLeft(Stop& stop, RangeJoin& join) : stop_(stop), join_(join) {}
  ~StopWhenLeft() {
    stop_.requested = true;
    join_.wake();
  }
  StopWhenLeft(const StopWhenLeft&) = delete;
  StopWhenLeft& operator=(const StopWhenLeft&) = delete;

 private:
  Stop& stop_;
  RangeJoin& join_;
};

// The log's own stream, lent to a range's thread while the ranges are read:
// back in the log once this is left, at the start of the log, where the
// sample left it.
class LentStream {
 public:
  LentStream(LogState& log, std::unique_ptr<platform::TextStream>& to) : log_(log), to_(to) {
    to_ = std::move(log_.net_log_file);
  }
  ~LentStream() {
    log_.net_log_file = std::move(to_);
    log_.net_log_file->end_watch();
    log_.net_log_file->seek(0);
  }
  LentStream(const LentStream&) = delete;
  LentStream& operator=(const LentStream&) = delete;

 private:
  LogState& log_;
  std::unique_ptr<platform::TextStream>& to_;
};

// Indexes, parses and sums one range with a stream of this thread's own.
void read_range(std::size_t index, Range& r, std::unique_ptr<platform::TextStream>& stream,
                net_struct& entry, const Stop& stop, FirstRangeFills& first_fills,
                const RangedRead& how, bool hold_last) {
  LogState log;
  log.net_log_file = std::move(stream);
  log.net_log_file->seek(r.from);
  // Looked at once a block too, so that a range of few entries stops as soon.
  const BlockRead each_block = [&stop, &how] {
    if (stop()) throw RangeStopped{};
    if (how.range_block) how.range_block();
  };
  try {
    const auto after_each = [&stop, &r, &first_fills, &how, index](const net_struct& parsed) {
      if (stop()) throw RangeStopped{};
      // A later range has only to settle when more is told than it settled on.
      if (r.from == 0 ||
          (first_fills.tables.load(std::memory_order_acquire) & ~r.part.settled()) != 0)
        settle_part(r, first_fills);
      if (how.range_entry) how.range_entry(index, parsed);
    };
    r.pass = sum_every_entry(
        log, entry, r.part,
        [&r] {
          // This thread alone writes the count: no locked add is needed.
          r.found.store(r.found.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        },
        each_block, r.to, after_each, hold_last ? &r.held : nullptr);
  } catch (...) {
    stream = std::move(log.net_log_file);
    throw;
  }
  stream = std::move(log.net_log_file);
  r.starts = std::move(log.file_pos);
  if (r.pass.parsed > 0 || r.pass.out_of_memory) r.last = std::make_unique<net_struct>(entry);
}

// A thread's work: the next range not taken yet, until none is left, each
// joined as soon as it is due. A range that fails stops every other.
void take_ranges(std::vector<std::unique_ptr<Range>>& ranges, std::atomic<std::size_t>& next,
                 std::unique_ptr<platform::TextStream>& stream, Stop& stop,
                 FirstRangeFills& first_fills, RangeJoin& join, const RangedRead& how,
                 bool hold_last) {
  const auto fail = [&stop, &join](std::exception_ptr& failure) {
    failure = std::current_exception();
    stop.failed = true;
    stop.requested = true;
    join.wake();
  };
  std::unique_ptr<ThreadEntry> held_entry(new (std::nothrow) ThreadEntry());
  net_struct* const entry = held_entry ? &held_entry->entry : nullptr;
  for (std::size_t i = next++; i < ranges.size() && !stop(); i = next++) {
    Range& r = *ranges[i];
    try {
      if (!entry) throw std::bad_alloc();
      if (!join.wait_to_take(i)) throw RangeStopped{};
      while (how.range_ready && !how.range_ready(i))
        if (stop()) throw RangeStopped{};
      read_range(i, r, stream, *entry, stop, first_fills, how, hold_last);
      // A part that waits to be joined gives back what it holds beyond its
      // texts meanwhile.
      if (!join.due(i)) r.part.shrink();
    } catch (const RangeStopped&) {
      r.stopped = true;
    } catch (...) {
      fail(r.failure);
    }
    const bool read = !r.stopped && !r.failure;
    r.ended = true;
    join.range_ended();
    // Handed on once joined, so that what is done with it (an export
    // writing it and the ranges after it) holds up no join.
    if (read && how.range_read) {
      try {
        how.range_read(i);
      } catch (...) {
        fail(r.failure_after);
      }
    }
  }
}

bool is_memory_shortage(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const platform::OutOfMemory&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

RangePlan plan_ranges(std::int64_t log_size, int sampled_entries, unsigned processors) {
  constexpr std::int64_t kSmallestLog = 16 << 20;
  constexpr std::int64_t kSmallestRange = 2 << 20;
  constexpr int kDenseEntries = 16;   // in the sample: a log of many entries
  constexpr unsigned kMostThreads = 16;       // for a log of many entries
  constexpr unsigned kMostSparseThreads = 4;  // for a log of few
  // More ranges than threads, so that a thread that is slowed down holds up
  // little: the threads take the ranges in turn.
  constexpr unsigned kRangesPerThread = 8;
  if (log_size < kSmallestLog || sampled_entries < 1) return {};
  const unsigned threads =
      std::min(processors, sampled_entries >= kDenseEntries ? kMostThreads : kMostSparseThreads);
  const auto ranges = static_cast<unsigned>(
      std::min<std::int64_t>(std::int64_t{threads} * kRangesPerThread, log_size / kSmallestRange));
  if (threads < 2 || ranges < 2) return {};
  return {ranges, std::min(threads, ranges)};
}

std::size_t ranges_held_at_once(unsigned threads) { return 2 * std::size_t{threads}; }

namespace {

// The pass in ranges as planned; a memory shortage anywhere in it throws
// std::bad_alloc once every range has stopped.
std::optional<LogPass> read_in_ranges(LogState& log, net_struct& entry, total_struct& totals,
                                      const EntryFound& found, const BlockRead& block,
                                      const RangedRead& how, RangePlan plan,
                                      std::unique_ptr<net_struct>* held) {
  platform::TextStream& stream = *log.net_log_file;
  const std::int64_t size = stream.size();
  std::vector<std::unique_ptr<Range>> ranges = make_ranges(stream, size, plan.ranges);
  stream.seek(0);
  if (ranges.size() < 2) return std::nullopt;

  // A stream for each thread, had before any is started: the log's own
  // for one of them, shares of it for the others, as each holds a block.
  const auto threads = static_cast<unsigned>(std::min<std::size_t>(plan.threads, ranges.size()));
  std::vector<std::unique_ptr<platform::TextStream>> streams(1);
  for (unsigned t = 1; t < threads; ++t) {
    streams.push_back(stream.share());
    if (!streams.back()) return std::nullopt;
  }
  const LentStream lent(log, streams.front());

  Stop stop;
  FirstRangeFills first_fills;
  std::atomic<std::size_t> next{0};
  RangeJoin join(log, totals, first_fills, ranges, ranges_held_at_once(threads), stop);
  std::vector<platform::WorkerThreads::Job> jobs;
  for (auto& s : streams)
    jobs.push_back([&ranges, &next, &s, &stop, &first_fills, &join, &how, held] {
      take_ranges(ranges, next, s, stop, first_fills, join, how, held != nullptr);
    });

  int announced = 0;
  auto announce = [&](int known) {
    for (; announced < known; ++announced)
      if (found) found();
  };
  {
    platform::WorkerThreads workers(std::move(jobs));
    StopWhenLeft stop_when_left(stop, join);
    if (!workers.all_started()) {
      // Nothing is joined yet: what the threads did is let go, and one
      // thread reads the log instead.
      stop.requested = true;
      join.wake();
      workers.wait_all();
      return std::nullopt;
    }
    join.start();
    bool all_ended = false;
    while (!join.complete()) {
      if (int sig = platform::pending_termination()) throw platform::ProgramExit{128 + sig};
      if (stop.failed) break;  // every other range is stopping
      // Every range ends once taken, and every one is taken.
      if (all_ended) throw std::logic_error("a range of the log was left unread");
      announce(join.entries_known());
      if (block) block();
      all_ended = workers.wait_for(kWatchMs);
    }
  }
  if (int sig = platform::pending_termination()) throw platform::ProgramExit{128 + sig};
  const auto throw_failure = [](const std::exception_ptr& failure) {
    if (!failure) return;
    if (is_memory_shortage(failure)) throw std::bad_alloc();
    std::rethrow_exception(failure);
  };
  // The ranges before the one a join failed at were joined, so its failure
  // comes first in the order of the log.
  throw_failure(join.failure());
  for (const auto& r : ranges)
    for (const std::exception_ptr& failure : {r->failure, r->failure_after}) throw_failure(failure);

  log.num_recs = static_cast<int>(log.file_pos.size()) - 1;
  if (join.last() != nullptr) entry = *join.last();
  if (held != nullptr) *held = join.take_held();
  announce(static_cast<int>(log.file_pos.size()));
  return join.pass();
}

}  // namespace

std::optional<LogPass> index_and_total_in_ranges(LogState& log, net_struct& entry,
                                                 total_struct& totals, const EntryFound& found,
                                                 const BlockRead& block, const RangedRead& how,
                                                 std::unique_ptr<net_struct>* held) {
  platform::TextStream& stream = *log.net_log_file;
  const std::int64_t size = stream.size();
  if (size <= 0 || stream.tell() != 0 || !log.file_pos.empty()) return std::nullopt;
  try {
    const int sampled = entries_within(stream, kSampleBytes);
    const RangePlan plan = how.policy ? how.policy(size, sampled)
                                      : plan_ranges(size, sampled, platform::usable_processors());
    if (plan.threads < 2 || plan.ranges < 2) return std::nullopt;
    return read_in_ranges(log, entry, totals, found, block, how, plan, held);
  } catch (const std::bad_alloc&) {
  } catch (const platform::OutOfMemory&) {
  }
  // Short of memory: what the ranges held is let go (their threads too),
  // and the log is read again in one thread, which needs less.
  log.file_pos.clear();
  platform::WorkerThreads::end_waiting_threads();
  platform::give_back_free_memory();
  stream.seek(0);
  return std::nullopt;
}

}  // namespace kestravo
