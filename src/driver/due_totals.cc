// SPDX-License-Identifier: MIT
#include "driver/due_totals.h"

#include <atomic>
#include <memory>

#include "console/console.h"
#include "driver/log_follow.h"
#include "system/worker_threads.h"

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
  get_file_positions(run.log, found, block);
  run.pass = LogPass{};
  run.pass.parsed = run.log.num_recs + 1;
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
  // When no thread could be had for them, they are summed here.
  const std::unique_ptr<SummedLog> summed =
      run.summing.running() ? run.summing.take() : TotalsInBackground::sum_here(run.log);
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
