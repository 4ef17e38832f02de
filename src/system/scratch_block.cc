// SPDX-License-Identifier: MIT
#include "system/scratch_block.h"

#include "system/heap.h"

namespace platform {

ScratchBlock::ScratchBlock() : block_(static_cast<char*>(take_block(kScratchSize))) {
  if (block_ == nullptr) throw OutOfMemory{};
}

ScratchBlock::~ScratchBlock() { give_back(); }

void ScratchBlock::give_back() {
  if (block_ != nullptr) give_back_block(block_, kScratchSize);
  // Null marks the block as gone, so the destructor after an early call, or a second call, gives
  // nothing back twice.
  block_ = nullptr;
}

}  // namespace platform
