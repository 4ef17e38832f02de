// SPDX-License-Identifier: MIT
#include "files/page_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// Builds buffers of several sizes and checks that each starts on a page boundary, spans whole
// pages and can be written to its end.
TEST(PageBuffer, StartsOnAPageAndSpansWholePages) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Zero must still give a page; page + 1 must round up to two or more.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, page, page + 1, std::size_t{64 * 1024 + 3}}) {
    platform::PageBuffer buf(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buf.data()) % page, 0u) << size;
    EXPECT_GE(buf.size(), size);
    EXPECT_GT(buf.size(), 0u);
    EXPECT_EQ(buf.size() % page, 0u) << size;
    std::memset(buf.data(), 'x', buf.size());  // all of it is ours
  }
}

}  // namespace
