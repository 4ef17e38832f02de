// SPDX-License-Identifier: MIT
// The reserve for the way out of a memory shortage: taken once and held,
// and taken again once given back. Its refusal where memory is short is
// seen end to end (tests/e2e/memory_shortage_test.cc): under a limit of
// address space in a process of this size the heap's free memory would
// hold it.
#include <gtest/gtest.h>

#include "system/heap.h"

namespace {

TEST(WayOut, IsHeldUntilGivenBackAndThenTakenAgain) {
  EXPECT_TRUE(platform::reserve_way_out());
  EXPECT_TRUE(platform::reserve_way_out());  // held: nothing more is taken
  platform::release_way_out();
  platform::release_way_out();  // given back already: nothing happens
  EXPECT_TRUE(platform::reserve_way_out());
}

}  // namespace
