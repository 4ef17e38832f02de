// SPDX-License-Identifier: MIT
// Writing all of a buffer to a descriptor: the one loop the transcript, the
// terminal and the crash handler share.
#pragma once

#include <cstddef>

namespace platform {

// Writes all `size` bytes, going on after an interrupted write and, when
// the descriptor is non-blocking and full, after waiting until it takes
// more. Returns false at the first other failure. Async-signal-safe.
bool write_all(int fd, const char* bytes, std::size_t size);

}  // namespace platform
