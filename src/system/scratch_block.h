// SPDX-License-Identifier: MIT
// The 100-byte scratch block that start-up, each parse and each detail
// screen hold while they work.
#pragma once

#include <cstddef>

namespace platform {

// Every user of the block may rely on this many bytes.
constexpr std::size_t kScratchSize = 100;

// The heap could not supply a block; the program stops with fatal error 1.
struct OutOfMemory {};

class ScratchBlock {
 public:
  // Takes the block; throws OutOfMemory when the heap can't supply it.
  ScratchBlock();
  // Gives the block back if give_back was not called, also when the work is
  // left by a stop of the program.
  ~ScratchBlock();
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;

  // Gives the block back early (a detail screen does so before its pause).
  void give_back();
  char* get() { return block_; }

 private:
  char* block_;
};

}  // namespace platform
