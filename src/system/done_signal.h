// SPDX-License-Identifier: MIT
// Work of another thread that says once when it is done: a flag to test, and
// a descriptor that becomes readable then, for a thread that waits on
// descriptors (the key input's wait) to wake.
#pragma once

#include <atomic>

namespace platform {

class DoneSignal {
 public:
  DoneSignal();
  ~DoneSignal();
  DoneSignal(const DoneSignal&) = delete;
  DoneSignal& operator=(const DoneSignal&) = delete;

  // Any thread, once.
  void set();
  bool is_set() const { return done_.load(std::memory_order_acquire); }
  // Readable once set; -1 when no descriptor could be had (then only the
  // flag says it).
  int fd() const { return pipe_[0]; }

 private:
  std::atomic<bool> done_{false};
  int pipe_[2] = {-1, -1};
};

}  // namespace platform
