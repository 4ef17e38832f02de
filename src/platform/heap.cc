// SPDX-License-Identifier: MIT
#include "platform/heap.h"

#include <cstdlib>

namespace platform {

namespace {
int takes_left = -1;  // -1: no limit

// The last block given back, kept for the next take of its size: a pass
// over a log takes and gives back one block an entry.
void* spare = nullptr;
std::size_t spare_size = 0;
}  // namespace

void* take_block(std::size_t size) {
  if (takes_left == 0) return nullptr;
  if (takes_left > 0) --takes_left;
  if (spare != nullptr && spare_size == size) {
    void* block = spare;
    spare = nullptr;
    return block;
  }
  return std::malloc(size);
}

void give_back_block(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (spare == nullptr) {
    spare = block;
    spare_size = size;
    return;
  }
  std::free(block);
}

void limit_block_takes(int successes) { takes_left = successes < 0 ? -1 : successes; }

}  // namespace platform
