// SPDX-License-Identifier: MIT
#include "system/worker_threads.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

unsigned usable_processors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

struct WorkerThreads::Shared {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
  std::vector<std::exception_ptr> failures;
  std::vector<std::thread> threads;
};

namespace {

// Blocks every signal in this thread while it lives, so that the threads
// started meanwhile inherit the full mask; the old mask comes back after.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

WorkerThreads::WorkerThreads(std::vector<Job> jobs) : shared_(std::make_shared<Shared>()) {
  shared_->failures.resize(jobs.size());
#if defined(__GLIBC__)
  // The jobs allocate little, and all of it from the one heap of the
  // process: a heap a thread would keep the memory of a process that reads
  // in threads far above that of one that does not.
  mallopt(M_ARENA_MAX, 1);
#endif
  AllSignalsBlocked blocked;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      ++shared_->running;
    }
    try {
      shared_->threads.emplace_back([shared = shared_, job = std::move(jobs[i]), i] {
        std::exception_ptr failure;
        try {
          job();
        } catch (...) {
          failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->failures[i] = failure;
        --shared->running;
        shared->ended.notify_all();
      });
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      --shared_->running;
      all_started_ = false;
      break;
    }
  }
}

WorkerThreads::~WorkerThreads() { wait_all(); }

bool WorkerThreads::wait_for(int ms) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  return shared_->ended.wait_for(lock, std::chrono::milliseconds(ms),
                                 [this] { return shared_->running == 0; });
}

void WorkerThreads::wait_all() {
  for (std::thread& t : shared_->threads)
    if (t.joinable()) t.join();
}

std::exception_ptr WorkerThreads::failure(std::size_t i) const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->failures.at(i);
}

}  // namespace platform
