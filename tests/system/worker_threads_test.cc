// SPDX-License-Identifier: MIT
#include "system/worker_threads.h"

#include <sched.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerThreads, RunEveryJobAndKeepWhatEachThrew) {
  std::atomic<int> ran{0};
  std::vector<platform::WorkerThreads::Job> jobs;
  for (int i = 0; i < 5; ++i)
    jobs.push_back([i, &ran] {
      ++ran;
      if (i % 2 == 1) throw std::runtime_error("job " + std::to_string(i));
    });
  platform::WorkerThreads workers(std::move(jobs));
  ASSERT_TRUE(workers.all_started());
  workers.wait_all();
  EXPECT_EQ(ran, 5);
  for (std::size_t i = 0; i < 5; ++i) {
    std::exception_ptr failure = workers.failure(i);
    EXPECT_EQ(failure != nullptr, i % 2 == 1) << "job " << i;
    if (failure) {
      EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    }
  }
}

TEST(WorkerThreads, WaitForSaysWhetherAllHaveEnded) {
  std::atomic<bool> release{false};
  platform::WorkerThreads workers({[&release] {
    while (!release) {
    }
  }});
  EXPECT_FALSE(workers.wait_for(20));
  release = true;
  EXPECT_TRUE(workers.wait_for(10000));
}

// A signal must reach the thread that keeps the terminal, never a job's.
TEST(WorkerThreads, RunJobsWithEverySignalBlocked) {
  std::atomic<bool> all_blocked{false};
  platform::WorkerThreads workers({[&all_blocked] {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    all_blocked = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 &&
                  sigismember(&mask, SIGWINCH) == 1 && sigismember(&mask, SIGHUP) == 1;
  }});
  workers.wait_all();
  EXPECT_TRUE(all_blocked);
  // The caller's own mask is as it was.
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0);
}

// Only the processors the thread may run on count, as under taskset.
TEST(UsableProcessors, AreThoseTheThreadMayRunOn) {
  unsigned seen = 0;
  std::thread pinned([&seen] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) seen = platform::usable_processors();
  });
  pinned.join();
  EXPECT_EQ(seen, 1u);
  EXPECT_GE(platform::usable_processors(), 1u);
}

}  // namespace
