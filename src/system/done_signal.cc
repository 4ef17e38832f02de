// SPDX-License-Identifier: MIT
#include "system/done_signal.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

DoneSignal::DoneSignal() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

DoneSignal::~DoneSignal() {
  for (int fd : pipe_)
    if (fd >= 0) ::close(fd);
}

void DoneSignal::set() {
  done_.store(true, std::memory_order_release);
  if (pipe_[1] >= 0) {
    const char byte = 1;
    // The pipe is empty before this one write: it can't be full.
    [[maybe_unused]] const ssize_t n = ::write(pipe_[1], &byte, 1);
  }
}

}  // namespace platform
