// SPDX-License-Identifier: MIT
#include "system/worker_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "system/signal_mask.h"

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

// A thread's stack with a guard page below it, mapped by this object and
// unmapped once the thread has ended and is joined: stacks the C library
// made would stay mapped in its cache, address space a process short of
// memory needs back (see end_waiting_threads).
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
};

namespace {

struct Started {
  std::shared_ptr<WorkerThreads::Shared> shared;
  WorkerThreads::Job job;
};

// A thread of the pool: it runs the jobs handed to it one at a time, and
// waits for the next in between.
struct PoolThread {
  std::unique_ptr<OwnStack> stack;
  pthread_t thread{};
  std::unique_ptr<Started> work;  // handed in under the pool's mutex
  bool quit = false;              // ends the thread instead of another job
  std::condition_variable handed;
};

// The threads whose jobs have ended, kept for the next jobs: a thread that
// ends runs the C library's clean-up of a thread, whose code (some 160 KiB
// of it) then stays mapped in the process, and a new thread touches a new
// stack. Never destroyed: the threads that wait at the process's exit end
// with it.
struct Pool {
  std::mutex mutex;
  std::vector<PoolThread*> idle;
};

Pool& pool() {
  static Pool* const kept = [] {
    Pool* made = new Pool;
    // A child of fork has none of the threads: it starts its own.
    pthread_atfork([] { pool().mutex.lock(); }, [] { pool().mutex.unlock(); },
                   [] {
                     pool().idle.clear();
                     pool().mutex.unlock();
                   });
    return made;
  }();
  return *kept;
}

}  // namespace

extern "C" {
static void* run_jobs(void* arg) noexcept {
  PoolThread& self = *static_cast<PoolThread*>(arg);
  Pool& threads = pool();
  for (;;) {
    std::unique_ptr<Started> started;
    {
      std::unique_lock<std::mutex> lock(threads.mutex);
      self.handed.wait(lock, [&self] { return self.work || self.quit; });
      if (!self.work) return nullptr;
      started = std::move(self.work);
    }
    started->job();
    const std::shared_ptr<WorkerThreads::Shared> shared = std::move(started->shared);
    started.reset();  // what the job holds goes before its end is told
    // Waiting for another job before the end is told, so that whoever ends
    // the waiting threads once it is told finds this one among them.
    {
      std::lock_guard<std::mutex> lock(threads.mutex);
      threads.idle.push_back(&self);
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    --shared->running;
    shared->ended.notify_all();
  }
}
}

namespace {

// Hands the job to a thread of the pool that waits for one, or to a new
// thread, which starts on it at once; false when no thread can be had.
bool start_on_a_thread(std::unique_ptr<Started>& started) {
  Pool& threads = pool();
  {
    std::lock_guard<std::mutex> lock(threads.mutex);
    if (!threads.idle.empty()) {
      PoolThread* thread = threads.idle.back();
      threads.idle.pop_back();
      thread->work = std::move(started);
      thread->handed.notify_one();
      return true;
    }
  }
  auto made = std::unique_ptr<PoolThread>(new (std::nothrow) PoolThread());
  if (!made) return false;
  made->stack.reset(new (std::nothrow) OwnStack());
  if (!made->stack || made->stack->attributes() == nullptr) return false;
  made->work = std::move(started);
  // Every signal blocked in the thread for good: it inherits this
  // thread's mask, blocked meanwhile and put back after.
  const SignalMaskScope blocked(SIG_SETMASK, SignalMaskScope::all());
  if (pthread_create(&made->thread, made->stack->attributes(), run_jobs, made.get()) != 0) {
    started = std::move(made->work);
    return false;
  }
  made.release();  // the pool's now
  return true;
}

}  // namespace

WorkerThreads::WorkerThreads(std::vector<Job> jobs) : shared_(std::make_shared<Shared>()) {
  for (Job& job : jobs) {
    auto started = std::unique_ptr<Started>(new (std::nothrow) Started{shared_, std::move(job)});
    if (!started) {
      all_started_ = false;
      break;
    }
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      ++shared_->running;
    }
    if (!start_on_a_thread(started)) {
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
  {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->ended.wait(lock, [this] { return shared_->running == 0; });
  }
  // Threads could not be had: the process is short of memory or of
  // address space, and the work will be done in fewer threads.
  if (!all_started_) end_waiting_threads();
}

void WorkerThreads::end_waiting_threads() {
  std::vector<PoolThread*> ending;
  {
    Pool& threads = pool();
    std::lock_guard<std::mutex> lock(threads.mutex);
    ending.swap(threads.idle);
    for (PoolThread* thread : ending) {
      thread->quit = true;
      thread->handed.notify_one();
    }
  }
  for (PoolThread* thread : ending) {
    pthread_join(thread->thread, nullptr);
    delete thread;  // and its stack
  }
}

}  // namespace platform
