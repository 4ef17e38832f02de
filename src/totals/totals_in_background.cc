// SPDX-License-Identifier: MIT
#include "totals/totals_in_background.h"

#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "system/heap.h"
#include "totals/do_totals.h"

namespace kestravo {

// Given once the pass is started, read by its thread alone until `done`.
struct TotalsInBackground::Shared {
  LogState log;  // a stream of the log's own, and the pass's own index
  std::int64_t limit = 0;
  std::atomic<bool> stop{false};
  platform::DoneSignal done;
  std::unique_ptr<SummedLog> summed;
  bool out_of_memory = false;
  std::exception_ptr failure;
};

namespace {

struct Stopped {};

// The summing of the entries before `limit`, by `own`, a stream of the log's
// own: what the thread's pass and sum_here do alike.
std::unique_ptr<SummedLog> sum_indexed(LogState& own, std::int64_t limit, const BlockRead& block) {
  // A worker thread's stack is small: what the pass keeps is on the heap.
  auto entry = std::make_unique<net_struct>();
  auto summed = std::make_unique<SummedLog>();
  summed->pass = do_totals_up_to(own, *entry, summed->totals, block, limit, &summed->without_last);
  return summed;
}

// A parse that found no scratch block ended the pass as the one read ends.
std::unique_ptr<SummedLog> unless_short(std::unique_ptr<SummedLog> summed) {
  if (summed->pass.out_of_memory) throw platform::OutOfMemory{};
  return summed;
}

void sum_log(TotalsInBackground::Shared& shared) {
  try {
    shared.summed = sum_indexed(shared.log, shared.limit, [&shared] {
      if (shared.stop.load(std::memory_order_relaxed)) throw Stopped{};
    });
  } catch (const Stopped&) {
  } catch (const platform::OutOfMemory&) {
    shared.out_of_memory = true;
  } catch (const std::bad_alloc&) {
    shared.out_of_memory = true;
  } catch (...) {
    shared.failure = std::current_exception();
  }
  // Its index and stream go with the pass: only the sums are wanted.
  close_log(shared.log);
  shared.done.set();
}

}  // namespace

bool TotalsInBackground::start(const LogState& log) {
  cancel();
  try {
    auto shared = std::make_shared<Shared>();
    if (!log.net_log_file || shared->done.fd() < 0) return false;
    shared->log.net_log_file = log.net_log_file->share();
    if (!shared->log.net_log_file) return false;
    shared->limit = log.indexed_end;
    std::vector<platform::WorkerThreads::Job> jobs;
    jobs.push_back([shared] { sum_log(*shared); });
    auto thread = std::make_unique<platform::WorkerThreads>(std::move(jobs));
    if (!thread->all_started()) return false;
    shared_ = std::move(shared);
    thread_ = std::move(thread);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int TotalsInBackground::done_fd() const { return shared_ ? shared_->done.fd() : -1; }

bool TotalsInBackground::done() const { return shared_ && shared_->done.is_set(); }

std::unique_ptr<SummedLog> TotalsInBackground::take() {
  thread_->wait_all();
  thread_.reset();
  std::shared_ptr<Shared> shared = std::move(shared_);
  if (shared->out_of_memory) throw platform::OutOfMemory{};
  if (shared->failure) std::rethrow_exception(shared->failure);
  return unless_short(std::move(shared->summed));
}

std::unique_ptr<SummedLog> TotalsInBackground::sum_here(const LogState& log) {
  LogState own;
  own.net_log_file = log.net_log_file->share();
  if (!own.net_log_file) throw platform::OutOfMemory{};  // no descriptor left
  return unless_short(sum_indexed(own, log.indexed_end, {}));
}

void TotalsInBackground::cancel() {
  if (!shared_) return;
  shared_->stop.store(true, std::memory_order_relaxed);
  thread_.reset();  // waits for the pass, which stops at its next block
  shared_.reset();
}

}  // namespace kestravo
