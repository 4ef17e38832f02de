// SPDX-License-Identifier: MIT
// The summing of an indexed log on a thread of its own: just the entries
// the index holds, however the host appends meanwhile; stopped at once when
// dropped; a shortage of memory it meets said when its sums are taken.
#include "totals/totals_in_background.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "log/log_index.h"
#include "system/heap.h"
#include "totals/expect_totals.h"
#include "totals/log_fixture.h"

namespace {

using testing_support::header;

// Entry i sends i + 1 k.
std::string entries(int from, int n) {
  std::string log;
  for (int i = from; i < from + n; ++i) {
    log += header('T', 100u + static_cast<unsigned>(i), i + 1, 1);
    log += "! Total: 1 msgs, 2k\n";
  }
  return log;
}

void append_to_log(const std::string& bytes) {
  std::ofstream out("NETDAT0.LOG", std::ios::binary | std::ios::app);
  out << bytes;
}

using Background = testing_support::TotalsOfLog;

// On its thread, or in this one when no thread can be had.
TEST_F(Background, SumsOnlyTheEntriesIndexedWhateverIsAppended) {
  for (const bool on_its_thread : {true, false}) {
    SCOPED_TRACE(on_its_thread ? "on its thread" : "here");
    open_and_index(entries(0, 3));
    // Appended after the index, before and after the summing starts.
    append_to_log(entries(3, 2));
    kestravo::TotalsInBackground summing;
    if (on_its_thread) {
      ASSERT_TRUE(summing.start(log));
    }
    append_to_log(entries(5, 2));
    const auto summed =
        on_its_thread ? summing.take() : kestravo::TotalsInBackground::sum_here(log);
    EXPECT_EQ(summed->pass.parsed, 3);
    EXPECT_EQ(summed->totals.sent, 1 + 2 + 3);
    EXPECT_EQ(summed->totals.totalmsg, 3);
    // The last entry indexed ended before the end of the log: nothing of it
    // may still change.
    EXPECT_EQ(summed->without_last, nullptr);
  }
}

TEST_F(Background, SumsNothingOfALogIndexedEmptyThatGrewSince) {
  open_and_index("no entry yet\n");
  append_to_log(entries(0, 2));
  kestravo::TotalsInBackground summing;
  ASSERT_TRUE(summing.start(log));
  const auto summed = summing.take();
  EXPECT_EQ(summed->pass.parsed, 0);
  testing_support::expect_no_totals(summed->totals);
}

TEST_F(Background, SaysWhenItIsDoneOnItsDescriptor) {
  open_and_index(entries(0, 20));
  kestravo::TotalsInBackground summing;
  EXPECT_EQ(summing.done_fd(), -1);
  ASSERT_TRUE(summing.start(log));
  ASSERT_GE(summing.done_fd(), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!summing.done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(summing.done());
  char byte = 0;
  EXPECT_EQ(::read(summing.done_fd(), &byte, 1), 1);
  EXPECT_EQ(summing.take()->pass.parsed, 20);
}

// Dropped in the middle of a big log, the pass ends at its next block: long
// before a whole read of the log (which would sum every entry).
TEST_F(Background, DroppedStopsAtOnce) {
  open_and_index(entries(0, 200000));
  kestravo::TotalsInBackground summing;
  ASSERT_TRUE(summing.start(log));
  summing.cancel();
  EXPECT_FALSE(summing.running());
  EXPECT_EQ(summing.done_fd(), -1);
  // And it can be started again, on the same log, to the end.
  ASSERT_TRUE(summing.start(log));
  EXPECT_EQ(summing.take()->pass.parsed, 200000);
}

TEST_F(Background, AShortageOfMemoryIsSaidWhenTheSumsAreTaken) {
  open_and_index(entries(0, 5));
  kestravo::TotalsInBackground summing;
  platform::limit_block_takes(2);
  ASSERT_TRUE(summing.start(log));
  EXPECT_THROW(summing.take(), platform::OutOfMemory);
  EXPECT_FALSE(summing.running());
  platform::limit_block_takes(2);
  EXPECT_THROW(kestravo::TotalsInBackground::sum_here(log), platform::OutOfMemory);
  platform::limit_block_takes(-1);
}

}  // namespace
