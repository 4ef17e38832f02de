// SPDX-License-Identifier: MIT
// What stops a read in ranges early: a termination signal ends it the way
// the program ends on a signal, ProgramExit{128 + n}, and a range that
// fails stops every other, with every range's thread stopped. The log is a
// sparse file of 16 GiB, lines of zeros a half MiB long behind a few
// entries, far longer to read than the tests wait. The signal cases run in
// a child process (the flag, once noted, stays for the process); an alarm
// kills a child that never stops.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <new>
#include <string>

#include "log/log_index.h"
#include "system/program_exit.h"
#include "system/signals.h"
#include "files/text_stream.h"
#include "support/scratch_dir.h"
#include "support/signal_timer.h"
#include "totals/ranged_pass.h"
#include "totals/total_struct.h"

namespace {

constexpr std::int64_t kSize = std::int64_t{16} << 30;
constexpr std::int64_t kLineLength = 512 << 10;

void read_until_signalled(int sig) {
  platform::install_signal_handlers(false);
  ::alarm(20);
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::open("NETDAT0.LOG");
  if (!log.net_log_file) ::_exit(3);
  kestravo::net_struct entry{};
  kestravo::total_struct totals{};
  try {
    testing_support::signal_in_ms(sig, 100);
    const auto pass = kestravo::index_and_total_in_ranges(
        log, entry, totals, {}, {},
        {.policy = [](std::int64_t, int) { return kestravo::RangePlan{16, 4}; }});
    ::_exit(pass ? 4 : 5);  // the read ended before the signal came
  } catch (const platform::ProgramExit& e) {
    ::_exit(e.status);
  }
}

// Writes the sparse log into the current directory; false when the file
// system keeps no holes.
bool write_sparse_log(testing_support::ScratchDir& dir) {
  std::string entries;
  for (int i = 0; i < 20; ++i) entries += "=12/22/24 19:30:05 T   1234 Snt   12Rcvd   34\n";
  dir.write("NETDAT0.LOG", entries);
  const int fd = ::open("NETDAT0.LOG", O_WRONLY);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, kSize), 0);
  // A newline every half MiB, so that every range has lines to start at.
  for (std::int64_t at = kLineLength; at < kSize; at += kLineLength)
    EXPECT_EQ(::pwrite(fd, "\n", 1, at), 1);
  ::close(fd);
  struct stat st {};
  EXPECT_EQ(::stat("NETDAT0.LOG", &st), 0);
  return st.st_blocks * 512LL <= std::int64_t{1} << 30;
}

TEST(RangedPassSignal, EndsTheReadWithEveryRangeStopped) {
  testing_support::ScratchDir dir;
  if (!write_sparse_log(dir)) GTEST_SKIP() << "this file system keeps no holes";
  EXPECT_EXIT(read_until_signalled(SIGINT), ::testing::ExitedWithCode(130), "");
  EXPECT_EXIT(read_until_signalled(SIGTERM), ::testing::ExitedWithCode(143), "");
}

// A range short of memory stops the others at their next block, and the
// pass leaves the log to one thread with nothing of the ranges kept.
TEST(RangedPassFailure, OneRangeShortOfMemoryStopsEveryOther) {
  testing_support::ScratchDir dir;
  if (!write_sparse_log(dir)) GTEST_SKIP() << "this file system keeps no holes";
  kestravo::LogState log;
  log.net_log_file = platform::TextStream::open("NETDAT0.LOG");
  ASSERT_TRUE(log.net_log_file);
  kestravo::net_struct entry{};
  kestravo::total_struct totals{};
  std::atomic<bool> failed{false};
  std::atomic<int> blocks_before{0};
  std::atomic<int> blocks_after{0};
  const kestravo::RangedRead how{
      .policy = [](std::int64_t, int) { return kestravo::RangePlan{16, 4}; },
      .range_block =
          [&] {
            if (failed) {
              ++blocks_after;
            } else if (++blocks_before == 200) {
              failed = true;
              throw std::bad_alloc();
            }
          }};
  const auto pass = kestravo::index_and_total_in_ranges(log, entry, totals, {}, {}, how);
  EXPECT_FALSE(pass.has_value());
  EXPECT_TRUE(failed);
  // The others read on only while the failure is thrown and caught: a few
  // blocks each, where the rest of their ranges are 16,000 blocks and more.
  // (A busy machine may hold the failing thread up while the others read
  // holes of the file, some hundred blocks a millisecond: the bound leaves
  // room for that, far below what ranges read to their ends would take.)
  EXPECT_LE(blocks_after, 4000);
  EXPECT_TRUE(log.file_pos.empty());
  EXPECT_EQ(log.net_log_file->tell(), 0);
}

}  // namespace
