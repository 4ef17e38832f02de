// SPDX-License-Identifier: MIT
#include "system/worker_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(WorkerThreads, RunEveryJobOnceEachOnASmallStack) {
  constexpr int kJobs = 5;
  std::atomic<int> ran[kJobs] = {};
  std::atomic<std::size_t> largest_stack{0};
  std::vector<platform::WorkerThreads::Job> jobs;
  for (int i = 0; i < kJobs; ++i)
    jobs.push_back([i, &ran, &largest_stack] {
      ++ran[i];
      pthread_attr_t attr;
      std::size_t size = 0;
      if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
      }
      std::size_t seen = largest_stack;
      while (size > seen && !largest_stack.compare_exchange_weak(seen, size)) {
      }
    });
  platform::WorkerThreads workers(std::move(jobs));
  ASSERT_TRUE(workers.all_started());
  workers.wait_all();
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(ran[i], 1) << "job " << i;
  EXPECT_GT(largest_stack, 0u);
  // Far below the 8 MiB a thread gets by default.
  EXPECT_LE(largest_stack, platform::worker_stack_bytes() + 64 * 1024);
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

// Jobs run on the threads that earlier jobs ran on, until the threads that
// wait for jobs are ended: then on new ones.
TEST(WorkerThreads, RunLaterJobsOnTheThreadsOfEarlierOnesUntilThoseAreEnded) {
  platform::WorkerThreads::end_waiting_threads();
  constexpr int kJobs = 3;
  // How many jobs each job's thread had run before it. No job ends before
  // all have begun, so each runs on a thread of its own.
  const auto jobs_run_before = [] {
    std::vector<int> before(kJobs, -1);
    std::atomic<int> begun{0};
    std::vector<platform::WorkerThreads::Job> jobs;
    for (int i = 0; i < kJobs; ++i)
      jobs.push_back([i, &before, &begun] {
        static thread_local int ran = 0;
        before[i] = ran++;
        ++begun;
        while (begun < kJobs) std::this_thread::yield();
      });
    platform::WorkerThreads workers(std::move(jobs));
    EXPECT_TRUE(workers.all_started());
    workers.wait_all();
    return before;
  };
  EXPECT_EQ(jobs_run_before(), std::vector<int>(kJobs, 0));
  EXPECT_EQ(jobs_run_before(), std::vector<int>(kJobs, 1));
  platform::WorkerThreads::end_waiting_threads();
  EXPECT_EQ(jobs_run_before(), std::vector<int>(kJobs, 0));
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
