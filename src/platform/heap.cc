// SPDX-License-Identifier: MIT
#include "platform/heap.h"

#include <cstdlib>

namespace platform {

namespace {
int takes_left = -1;  // -1: no limit
}

void* take_block(std::size_t size) {
  if (takes_left == 0) return nullptr;
  if (takes_left > 0) --takes_left;
  return std::malloc(size);
}

void give_back_block(void* block) { std::free(block); }

void limit_block_takes(int successes) { takes_left = successes < 0 ? -1 : successes; }

}  // namespace platform
