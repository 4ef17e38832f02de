// SPDX-License-Identifier: MIT
// What the one heap buys the threaded read: threads that allocate at the
// same time add no heap of their own to the process, each of which would
// reserve tens of MiB of address space (and keep what they touched). Each
// case runs in a child process, as the policy is the process's.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "system/heap.h"
#include "system/worker_threads.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTRAVO_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRAVO_OWN_ALLOCATOR 1
#endif

#if !defined(KESTRAVO_OWN_ALLOCATOR) && defined(__GLIBC__)
constexpr int kThreads = 8;

long address_space_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::strtol(line.c_str() + 7, nullptr, 10);
  return -1;
}

// MiB of address space that kThreads threads allocating at once add, as a
// child's exit status (at most 255).
int growth_mib(bool one_heap) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (one_heap) platform::use_one_heap();
    std::atomic<int> allocating{0};
    std::atomic<bool> measured{false};
    std::vector<platform::WorkerThreads::Job> jobs;
    for (int t = 0; t < kThreads; ++t)
      jobs.push_back([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 1000; ++i) blocks.push_back(std::malloc(100));
        ++allocating;
        while (!measured) {
        }
        for (void* b : blocks) std::free(b);
      });
    const long before = address_space_kib();
    platform::WorkerThreads workers(std::move(jobs));
    while (allocating < kThreads) {
    }
    const long grown = (address_space_kib() - before) / 1024;
    measured = true;
    workers.wait_all();
    ::_exit(grown < 0 ? 0 : (grown > 255 ? 255 : static_cast<int>(grown)));
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(OneHeap, KeepsThreadsThatAllocateFromReservingHeapsOfTheirOwn) {
  const int with_one_heap = growth_mib(true);
  const int with_a_heap_each = growth_mib(false);
  ASSERT_GE(with_one_heap, 0);
  // The threads' stacks, and no heap.
  EXPECT_LT(with_one_heap, 16);
  EXPECT_GE(with_a_heap_each, 64) << "the C library gave the threads no heaps of their own";
}
#else
TEST(OneHeap, KeepsThreadsThatAllocateFromReservingHeapsOfTheirOwn) {
  GTEST_SKIP() << "the allocator is not the C library's";
}
#endif

}  // namespace
