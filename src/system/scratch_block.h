// SPDX-License-Identifier: MIT
// The 100-byte scratch block that start-up, each parse and each detail
// screen hold while they work.
#pragma once

#include <cstddef>

#include "system/heap.h"

namespace platform {

// Every user of the block may rely on this many bytes.
constexpr std::size_t kScratchSize = 100;

// The heap could not supply a block; the program stops with fatal error 1.
struct OutOfMemory {};

class ScratchBlock {
 public:
  // Takes the block; throws OutOfMemory when the heap can't supply it.
  // Inline, as the next: every parse takes one.
  ScratchBlock() : block_(static_cast<char*>(take_block(kScratchSize))) {
    if (block_ == nullptr) throw OutOfMemory{};
  }
  // Gives the block back if give_back was not called, also when the work is
  // left by a stop of the program.
  ~ScratchBlock() { give_back(); }
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;

  // Gives the block back early (a detail screen does so before its pause).
  void give_back() {
    if (block_ != nullptr) give_back_block(block_, kScratchSize);
    block_ = nullptr;
  }
  char* get() { return block_; }

 private:
  char* block_;
};

// The block as a ScratchBlock holds it, for work that takes no other block
// while it holds this one (a parse): the block the heap keeps is used where
// it is kept, since a take and a give back of it would leave it there.
// Otherwise taken and given back as a ScratchBlock does; throws
// OutOfMemory as its take does.
class HeldScratchBlock {
 public:
  HeldScratchBlock() : block_(static_cast<char*>(kept_block(kScratchSize))) {
    if (block_ == nullptr) [[unlikely]] {
      taken_ = true;
      block_ = static_cast<char*>(take_block(kScratchSize));
      if (block_ == nullptr) throw OutOfMemory{};
    }
  }
  ~HeldScratchBlock() {
    if (taken_) [[unlikely]] give_back_block(block_, kScratchSize);
  }
  HeldScratchBlock(const HeldScratchBlock&) = delete;
  HeldScratchBlock& operator=(const HeldScratchBlock&) = delete;

  char* get() { return block_; }

 private:
  char* block_;
  bool taken_ = false;
};

}  // namespace platform
