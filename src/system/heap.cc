// SPDX-License-Identifier: MIT
#include "system/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {
// Address space, not memory: never touched, it costs no page.
constexpr std::size_t kWayOutBytes = std::size_t{512} << 10;
void* way_out = nullptr;

// Frees the block a thread kept when the thread ends. Made at the thread's
// first take, which always comes here: nothing is kept before it.
struct SpareAtThreadEnd {
  bool made = false;
  ~SpareAtThreadEnd() {
    std::free(heap_detail::spare.block);
    heap_detail::spare.block = nullptr;
  }
};
thread_local SpareAtThreadEnd spare_at_thread_end;

// Counts one take against the limit; false when none is left.
bool count_take() {
  std::atomic<int>& takes_left = heap_detail::takes_left;
  int left = takes_left.load(std::memory_order_relaxed);
  while (left > 0 && !takes_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  return left != 0;
}
}  // namespace

namespace heap_detail {

void* take_block_slowly(std::size_t size) {
  spare_at_thread_end.made = true;
  if (!count_take()) return nullptr;
  if (spare.block != nullptr && spare.size == size) {
    void* block = spare.block;
    spare.block = nullptr;
    return block;
  }
  return std::malloc(size);
}

void give_back_block_slowly(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (spare.block == nullptr) {
    spare.block = block;
    spare.size = size;
    return;
  }
  std::free(block);
}

}  // namespace heap_detail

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

void limit_block_takes(int successes) { heap_detail::takes_left = successes < 0 ? -1 : successes; }

}  // namespace platform
