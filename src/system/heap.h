// SPDX-License-Identifier: MIT
// The small scratch blocks that start-up, each parse and each detail screen
// take from the heap, in any thread. A test can make the next takes fail.
#pragma once

#include <atomic>
#include <cstddef>

namespace platform {

namespace heap_detail {
// The last block a thread gave back, kept for its next take of that size: a
// pass over a log takes and gives back one block an entry, so both are
// inline for the block kept. Plain data, so that the thread's copy is
// reached without a call; the block left at a thread's end is freed there
// (heap.cc).
struct Spare {
  void* block;
  std::size_t size;
};
inline thread_local Spare spare{nullptr, 0};
// The takes left before every take fails; -1: no limit.
inline std::atomic<int> takes_left{-1};
void* take_block_slowly(std::size_t size);
void give_back_block_slowly(void* block, std::size_t size);
}  // namespace heap_detail

// The block take_block(size) would give now when it is the one kept, left
// kept: for work that takes no other block before it is done, whose take
// and give back would leave it as it is. nullptr when a take would not give
// the kept block.
inline void* kept_block(std::size_t size) {
  const heap_detail::Spare& spare = heap_detail::spare;
  if (spare.block != nullptr && spare.size == size &&
      heap_detail::takes_left.load(std::memory_order_relaxed) < 0)
    return spare.block;
  return nullptr;
}
// A block of `size` bytes, or nullptr when the heap can't supply it.
inline void* take_block(std::size_t size) {
  if (void* block = kept_block(size)) {
    heap_detail::spare.block = nullptr;
    return block;
  }
  return heap_detail::take_block_slowly(size);
}
// Gives back a block of `size` bytes taken by take_block.
inline void give_back_block(void* block, std::size_t size) {
  heap_detail::Spare& spare = heap_detail::spare;
  if (block != nullptr && spare.block == nullptr) {
    spare.block = block;
    spare.size = size;
    return;
  }
  heap_detail::give_back_block_slowly(block, size);
}

// Every thread of the process allocates from the one heap. The jobs of the
// threaded read allocate little; a heap a thread would reserve 64 MiB of
// address space each and keep the memory they touched. Set once at
// start-up, before any thread is started.
void use_one_heap();

// Gives the heap's free memory back to the system, as far as it can: after
// work that failed for want of memory, before other work tries with less.
void give_back_free_memory();

// What the way out of a memory shortage needs (the screen's last frame and
// the message), held from start-up: reserve_way_out takes it unless it is
// held, and says whether it is (false: memory is short already), and
// release_way_out gives it back to the heap the moment a shortage is met,
// so that the way out finds it there.
bool reserve_way_out();
void release_way_out();

// After `successes` more takes succeed, every further take fails; a negative
// value lifts the limit again.
void limit_block_takes(int successes);

}  // namespace platform
