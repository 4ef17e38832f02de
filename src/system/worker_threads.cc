// SPDX-License-Identifier: MIT
#include "system/worker_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace platform {

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTRAVO_SANITIZED_STACKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRAVO_SANITIZED_STACKS 1
#endif

#if defined(KESTRAVO_SANITIZED_STACKS)
// Instrumented frames are several times larger.
constexpr std::size_t kStackBytes = std::size_t{4} << 20;
#else
// A range's read uses a few KiB of stack; the rest is margin.
constexpr std::size_t kStackBytes = std::size_t{256} << 10;
#endif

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

// The attributes of a job's thread: joinable, on a small stack.
class SmallStack {
 public:
  SmallStack() {
    ok_ = pthread_attr_init(&attr_) == 0;
    if (ok_ && pthread_attr_setstacksize(&attr_, worker_stack_bytes()) != 0) {
      pthread_attr_destroy(&attr_);
      ok_ = false;
    }
  }
  ~SmallStack() {
    if (ok_) pthread_attr_destroy(&attr_);
  }
  SmallStack(const SmallStack&) = delete;
  SmallStack& operator=(const SmallStack&) = delete;
  const pthread_attr_t* get() const { return ok_ ? &attr_ : nullptr; }

 private:
  pthread_attr_t attr_;
  bool ok_ = false;
};

}  // namespace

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

std::size_t worker_stack_bytes() {
  const long least = PTHREAD_STACK_MIN;
  return least > 0 && kStackBytes < static_cast<std::size_t>(least)
             ? static_cast<std::size_t>(least)
             : kStackBytes;
}

struct WorkerThreads::Shared {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
  std::vector<pthread_t> threads;
};

namespace {

struct Started {
  std::shared_ptr<WorkerThreads::Shared> shared;
  WorkerThreads::Job job;
};

}  // namespace

extern "C" {
static void* run_job(void* arg) noexcept {
  std::unique_ptr<Started> started(static_cast<Started*>(arg));
  started->job();
  WorkerThreads::Shared& shared = *started->shared;
  std::lock_guard<std::mutex> lock(shared.mutex);
  --shared.running;
  shared.ended.notify_all();
  return nullptr;
}
}

WorkerThreads::WorkerThreads(std::vector<Job> jobs) : shared_(std::make_shared<Shared>()) {
  shared_->threads.reserve(jobs.size());
  const SmallStack stack;
  AllSignalsBlocked blocked;
  for (Job& job : jobs) {
    auto started = std::unique_ptr<Started>(new (std::nothrow) Started{shared_, std::move(job)});
    if (!started || stack.get() == nullptr) {
      all_started_ = false;
      break;
    }
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      ++shared_->running;
    }
    pthread_t thread;
    if (pthread_create(&thread, stack.get(), run_job, started.get()) != 0) {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      --shared_->running;
      all_started_ = false;
      break;
    }
    started.release();  // the thread's now
    shared_->threads.push_back(thread);
  }
}

WorkerThreads::~WorkerThreads() { wait_all(); }

bool WorkerThreads::wait_for(int ms) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  return shared_->ended.wait_for(lock, std::chrono::milliseconds(ms),
                                 [this] { return shared_->running == 0; });
}

void WorkerThreads::wait_all() {
  for (pthread_t thread : shared_->threads) pthread_join(thread, nullptr);
  shared_->threads.clear();
}

}  // namespace platform
