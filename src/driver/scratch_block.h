// The 100-byte scratch block that start-up, each parse and each detail
// screen hold while they work.
#pragma once

namespace kestravo {

class ScratchBlock {
 public:
  // Takes the block; stops the program with fatal error 1 when the heap
  // can't supply it.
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

}  // namespace kestravo
