// The 100-byte scratch block a detail screen holds while it is open.
#pragma once

namespace kestravo {

class ScratchBlock {
 public:
  // Takes the block; stops the program with fatal error 1 when the heap
  // can't supply it.
  ScratchBlock();
  // Gives the block back if give_back was not called (when the screen is
  // left by a stop of the program).
  ~ScratchBlock();
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;

  // Gives the block taken on opening back; the screen's pause follows.
  void give_back();

 private:
  void* block_;
};

}  // namespace kestravo
