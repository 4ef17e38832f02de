// SPDX-License-Identifier: MIT
// The scratch block a parse holds: the block the heap keeps, used where it
// is kept, or one taken and given back as a ScratchBlock takes it; and the
// shortage a failed take stands for.
#include <gtest/gtest.h>

#include "system/heap.h"
#include "system/scratch_block.h"

namespace {

TEST(HeldScratchBlock, UsesTheKeptBlockAndLeavesItKept) {
  // A take and give back leave a block kept.
  char* kept = nullptr;
  {
    platform::ScratchBlock first;
    kept = first.get();
  }
  ASSERT_EQ(platform::kept_block(platform::kScratchSize), kept);
  {
    platform::HeldScratchBlock held;
    EXPECT_EQ(held.get(), kept);
    EXPECT_EQ(platform::kept_block(platform::kScratchSize), kept);
  }
  platform::ScratchBlock after;
  EXPECT_EQ(after.get(), kept);
}

TEST(HeldScratchBlock, TakesABlockOfItsOwnWhenNoneIsKept) {
  platform::ScratchBlock holder;  // holds the kept block, if there was one
  ASSERT_EQ(platform::kept_block(platform::kScratchSize), nullptr);
  char* taken = nullptr;
  {
    platform::HeldScratchBlock held;
    taken = held.get();
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, holder.get());
  }
  // Given back, and so kept now.
  EXPECT_EQ(platform::kept_block(platform::kScratchSize), taken);
}

TEST(HeldScratchBlock, AFailedTakeIsAShortageEvenWithABlockKept) {
  { platform::ScratchBlock first; }
  ASSERT_NE(platform::kept_block(platform::kScratchSize), nullptr);
  platform::limit_block_takes(0);
  EXPECT_EQ(platform::kept_block(platform::kScratchSize), nullptr);
  EXPECT_THROW(platform::HeldScratchBlock{}, platform::OutOfMemory);
  platform::limit_block_takes(-1);
  EXPECT_NE(platform::kept_block(platform::kScratchSize), nullptr);
}

}  // namespace
