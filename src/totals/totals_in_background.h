// SPDX-License-Identifier: MIT
// The sums of an indexed log made on a thread of their own, from a stream of
// their own over the same file, while the thread that keeps the screen goes
// on: a machine of few processors shows the first entry after the index
// alone, and sums the log while the operator reads it.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "log/log_index.h"
#include "log/log_pass.h"
#include "system/done_signal.h"
#include "system/worker_threads.h"
#include "totals/total_struct.h"

namespace kestravo {

// What the summing of a log left: as do_totals leaves it.
struct SummedLog {
  total_struct totals{};
  LogPass pass;
  std::unique_ptr<total_struct> without_last;  // see do_totals
};

class TotalsInBackground {
 public:
  TotalsInBackground() = default;
  ~TotalsInBackground() { cancel(); }
  TotalsInBackground(TotalsInBackground&&) noexcept = default;
  // The pass this one runs, if any, is stopped first.
  TotalsInBackground& operator=(TotalsInBackground&& other) noexcept {
    if (this != &other) {
      cancel();
      shared_ = std::move(other.shared_);
      thread_ = std::move(other.thread_);
    }
    return *this;
  }

  // Starts summing the entries get_file_positions indexed in `log` (those
  // before the end it read to, however the host appends meanwhile). False when no
  // stream, memory or thread can be had for it: nothing is started then.
  bool start(const LogState& log);
  bool running() const { return shared_ != nullptr; }
  // Readable once the sums are done; -1 when not running (or no descriptor).
  int done_fd() const;
  bool done() const;
  // Waits for the sums and takes them; the pass is over. A shortage of
  // memory the pass met is thrown here as platform::OutOfMemory, anything
  // else it ended with as it was.
  std::unique_ptr<SummedLog> take();
  // Stops the pass, if any, and drops what it did.
  void cancel();

  // The same pass in this thread, from a stream of its own (the open log's
  // stays where it is), for when start() could not be had; its shortages as
  // take() says them.
  static std::unique_ptr<SummedLog> sum_here(const LogState& log);

  struct Shared;  // what the pass's thread shares with this object

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<platform::WorkerThreads> thread_;
};

}  // namespace kestravo
