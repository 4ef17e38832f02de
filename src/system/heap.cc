// SPDX-License-Identifier: MIT
#include "system/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<int> takes_left{-1};  // -1: no limit

// Address space, not memory: never touched, it costs no page.
constexpr std::size_t kWayOutBytes = std::size_t{512} << 10;
void* way_out = nullptr;

// The last block a thread gave back, kept for its next take of that size: a
// pass over a log takes and gives back one block an entry.
struct Spare {
  void* block = nullptr;
  std::size_t size = 0;
  Spare() = default;
  Spare(const Spare&) = delete;
  Spare& operator=(const Spare&) = delete;
  ~Spare() { std::free(block); }
};
thread_local Spare spare;

// Counts one take against the limit; false when none is left.
bool count_take() {
  int left = takes_left.load(std::memory_order_relaxed);
  while (left > 0 && !takes_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  return left != 0;
}
}  // namespace

void* take_block(std::size_t size) {
  if (!count_take()) return nullptr;
  if (spare.block != nullptr && spare.size == size) {
    void* block = spare.block;
    spare.block = nullptr;
    return block;
  }
  return std::malloc(size);
}

void give_back_block(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (spare.block == nullptr) {
    spare.block = block;
    spare.size = size;
    return;
  }
  std::free(block);
}

void use_one_heap() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void give_back_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool reserve_way_out() {
  if (way_out == nullptr) way_out = std::malloc(kWayOutBytes);
  return way_out != nullptr;
}

void release_way_out() {
  std::free(way_out);
  way_out = nullptr;
}

void limit_block_takes(int successes) { takes_left = successes < 0 ? -1 : successes; }

}  // namespace platform
