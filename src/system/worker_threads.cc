// SPDX-License-Identifier: MIT
#include "system/worker_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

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

// A thread's stack with a guard page below it, mapped by this object and
// unmapped once the thread is joined: stacks the C library made would stay
// mapped in its cache, address space a process short of memory needs back.
class OwnStack {
 public:
  OwnStack() {
    const long page = ::sysconf(_SC_PAGESIZE);
    guard_ = page > 0 ? static_cast<std::size_t>(page) : 4096;
    size_ = (worker_stack_bytes() + guard_ - 1) / guard_ * guard_;
    void* at = ::mmap(nullptr, guard_ + size_, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (at == MAP_FAILED) return;
    base_ = static_cast<char*>(at);
    if (::mprotect(base_, guard_, PROT_NONE) != 0 || pthread_attr_init(&attr_) != 0) {
      release();
      return;
    }
    if (pthread_attr_setstack(&attr_, base_ + guard_, size_) != 0) {
      pthread_attr_destroy(&attr_);
      release();
      return;
    }
    has_attr_ = true;
  }
  ~OwnStack() {
    if (has_attr_) pthread_attr_destroy(&attr_);
    release();
  }
  OwnStack(const OwnStack&) = delete;
  OwnStack& operator=(const OwnStack&) = delete;
  // Null when the stack could not be had.
  const pthread_attr_t* attributes() const { return has_attr_ ? &attr_ : nullptr; }

 private:
  void release() {
    if (base_ != nullptr) ::munmap(base_, guard_ + size_);
    base_ = nullptr;
  }
  char* base_ = nullptr;
  std::size_t guard_ = 0;
  std::size_t size_ = 0;
  pthread_attr_t attr_;
  bool has_attr_ = false;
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
  std::vector<std::unique_ptr<OwnStack>> stacks;  // freed once all are joined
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
  shared_->stacks.reserve(jobs.size());
  AllSignalsBlocked blocked;
  for (Job& job : jobs) {
    auto started = std::unique_ptr<Started>(new (std::nothrow) Started{shared_, std::move(job)});
    auto stack = std::unique_ptr<OwnStack>(new (std::nothrow) OwnStack());
    if (!started || !stack || stack->attributes() == nullptr) {
      all_started_ = false;
      break;
    }
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      ++shared_->running;
    }
    pthread_t thread;
    if (pthread_create(&thread, stack->attributes(), run_job, started.get()) != 0) {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      --shared_->running;
      all_started_ = false;
      break;
    }
    started.release();  // the thread's now
    shared_->threads.push_back(thread);
    shared_->stacks.push_back(std::move(stack));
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
  shared_->stacks.clear();
}

}  // namespace platform
