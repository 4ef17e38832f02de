// SPDX-License-Identifier: MIT
// The small scratch blocks that start-up, each parse and each detail screen
// take from the heap, in any thread. A test can make the next takes fail.
#pragma once

#include <cstddef>

namespace platform {

// A block of `size` bytes, or nullptr when the heap can't supply it.
void* take_block(std::size_t size);
// Gives back a block of `size` bytes taken by take_block.
void give_back_block(void* block, std::size_t size);

// Every thread of the process allocates from the one heap. The jobs of the
// threaded read allocate little; a heap a thread would reserve 64 MiB of
// address space each and keep the memory they touched. Set once at
// start-up, before any thread is started.
void use_one_heap();

// After `successes` more takes succeed, every further take fails; a negative
// value lifts the limit again.
void limit_block_takes(int successes);

}  // namespace platform
