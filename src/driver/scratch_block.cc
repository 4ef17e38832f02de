/*
 * Holds a fixed-size heap block for as long as its owner works, stopping the program when none can
 * be had.
 */
#include "driver/scratch_block.h"

#include <cstddef>

#include "driver/startup.h"
#include "platform/heap.h"

namespace kestravo {

namespace {
constexpr std::size_t kScratchSize = 100;
}

ScratchBlock::ScratchBlock() : block_(static_cast<char*>(platform::take_block(kScratchSize))) {
  if (block_ == nullptr) halt_error(1);
}

ScratchBlock::~ScratchBlock() { give_back(); }

// Clearing the pointer makes a second call, such as the destructor's, do nothing.
void ScratchBlock::give_back() {
  if (block_ != nullptr) platform::give_back_block(block_);
  block_ = nullptr;
}

}  // namespace kestravo
