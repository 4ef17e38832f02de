// SPDX-License-Identifier: MIT
// A few jobs run at once, each in a thread of its own, while the calling
// thread goes on watching them. Signals are blocked in the jobs' threads, so
// that a signal always reaches the thread that keeps the terminal.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// The processors this process may run on (at least 1).
unsigned usable_processors();

class WorkerThreads {
 public:
  using Job = std::function<void()>;

  // Starts a thread for each job, as far as threads can be had: when one
  // can't, the later jobs are not started (all_started() is false).
  explicit WorkerThreads(std::vector<Job> jobs);
  // Waits for every job.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Waits at most `ms` milliseconds for the jobs still running; true once
  // all have ended.
  bool wait_for(int ms);
  // Waits until all have ended.
  void wait_all();
  bool all_started() const { return all_started_; }
  // What job i ended with when it threw (once it has ended), else nullptr.
  std::exception_ptr failure(std::size_t i) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  bool all_started_ = true;
};

}  // namespace platform
