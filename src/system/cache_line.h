// SPDX-License-Identifier: MIT
// The size of a cache line. What one thread writes often is kept on lines
// no other thread writes: every thread allocates from one heap (heap.h), so
// the small blocks of different threads lie side by side.
#pragma once

#include <cstddef>

namespace platform {

constexpr std::size_t kCacheLine = 64;

}  // namespace platform
