// SPDX-License-Identifier: MIT
#include "driver/due_totals.h"

#include <atomic>
#include <memory>

#include "console/console.h"
#include "driver/log_follow.h"
#include "system/heap.h"
#include "system/worker_threads.h"
#include "totals/do_totals.h"

namespace kestravo {

namespace {

std::atomic<TotalsTiming> timing{TotalsTiming::kByProcessors};

}  // namespace

bool totals_after_first_screen() {
  switch (timing.load(std::memory_order_relaxed)) {
    case TotalsTiming::kBeforeFirstScreen: return false;
    case TotalsTiming::kAfterFirstScreen: return true;
    case TotalsTiming::kByProcessors: break;
  }
  // Keys from a script (a transcript) read nothing of the first screen
  // before its run ends: it gains nothing by the wait.
  return platform::usable_processors() == 1 && keys_can_wake();
}

void set_totals_timing(TotalsTiming way) { timing.store(way, std::memory_order_relaxed); }

void index_leaving_totals_due(RunState& run, const EntryFound& found, const BlockRead& block) {
  drop_due_totals(run);
  LogState& log = run.log;
  platform::TextStream& stream = *log.net_log_file;
  stream.on_each_block(block);
  try {
    get_file_positions(log, found);
  } catch (...) {
    stream.on_each_block({});
    throw;
  }
  stream.on_each_block({});
  run.pass = LogPass{};
  run.pass.parsed = log.num_recs + 1;
  run.totals_due = true;
}

void begin_due_totals(RunState& run) {
  if (run.totals_due && !run.summing.running()) run.summing.start(run.log);
}

bool summing_due_totals(const RunState& run) { return run.totals_due && run.summing.running(); }

int due_totals_fd(const RunState& run) { return run.summing.done_fd(); }

bool due_totals_ready(const RunState& run) { return run.summing.done(); }

LogGrowth settle_totals(RunState& run) {
  if (!run.totals_due) return LogGrowth::kNone;
  std::unique_ptr<SummedLog> summed;
  if (run.summing.running()) {
    summed = run.summing.take();
  } else {
    // No thread could be had for it: summed here, from a stream of its own
    // as the thread would, so that the open log's stream stays where it is.
    summed = std::make_unique<SummedLog>();
    LogState own;
    own.net_log_file = run.log.net_log_file->share();
    if (!own.net_log_file) throw platform::OutOfMemory{};
    auto entry = std::make_unique<net_struct>();
    summed->pass = do_totals_up_to(own, *entry, summed->totals, {}, run.log.indexed_end,
                                   &summed->without_last);
  }
  if (summed->pass.out_of_memory) throw platform::OutOfMemory{};
  run.totals_due = false;
  run.totals = summed->totals;
  run.pass = summed->pass;
  run.follow.sums_without_last = std::move(summed->without_last);
  return start_following(run);
}

void drop_due_totals(RunState& run) {
  run.summing.cancel();
  run.totals_due = false;
}

}  // namespace kestravo
