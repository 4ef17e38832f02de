// SPDX-License-Identifier: MIT
// A few jobs run at once, each in a thread of its own, while the calling
// thread goes on watching them. Signals are blocked in the jobs' threads, so
// that a signal always reaches the thread that keeps the terminal. The
// threads run on small stacks: a job keeps its data on the heap, and a
// process under a limit of address space can still have them. A thread
// whose job has ended waits for a job of the next WorkerThreads instead of
// ending, so that a log read again takes no memory the first read did not.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// The processors this process may run on (at least 1).
unsigned usable_processors();

// The stack of each job's thread.
std::size_t worker_stack_bytes();

class WorkerThreads {
 public:
  // A job handles its own failures: one that throws ends the program.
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
  // Waits until all have ended; when not all could be started, also ends
  // the threads that wait for jobs (end_waiting_threads).
  void wait_all();
  // Ends the threads that wait for jobs, giving back their stacks: for a
  // process short of memory or address space. Later jobs start new ones.
  static void end_waiting_threads();
  bool all_started() const { return all_started_; }

  struct Shared;  // what the threads share with this object

 private:
  std::shared_ptr<Shared> shared_;
  bool all_started_ = true;
};

}  // namespace platform
