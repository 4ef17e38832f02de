// SPDX-License-Identifier: MIT
// A termination signal while a log is read in ranges ends the read the way
// the program ends on a signal, ProgramExit{128 + n}, with every range's
// thread stopped: the log is a sparse file of 16 GiB, lines of zeros a
// half MiB long behind a few entries, far longer to read than the test
// waits. Each case runs in a child process (the flag, once noted, stays for
// the process); an alarm kills a child that never stops.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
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
    const auto pass = kestravo::index_and_total_in_ranges(log, entry, totals, {}, {},
                                                          {.threads = 4});
    ::_exit(pass ? 4 : 5);  // the read ended before the signal came
  } catch (const platform::ProgramExit& e) {
    ::_exit(e.status);
  }
}

TEST(RangedPassSignal, EndsTheReadWithEveryRangeStopped) {
  testing_support::ScratchDir dir;
  std::string entries;
  for (int i = 0; i < 20; ++i) entries += "=12/22/24 19:30:05 T   1234 Snt   12Rcvd   34\n";
  dir.write("NETDAT0.LOG", entries);
  const int fd = ::open("NETDAT0.LOG", O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, kSize), 0);
  // A newline every half MiB, so that every range has lines to start at.
  for (std::int64_t at = kLineLength; at < kSize; at += kLineLength)
    ASSERT_EQ(::pwrite(fd, "\n", 1, at), 1);
  ::close(fd);
  struct stat st {};
  ASSERT_EQ(::stat("NETDAT0.LOG", &st), 0);
  if (st.st_blocks * 512LL > std::int64_t{1} << 30) GTEST_SKIP() << "this file system keeps no holes";
  EXPECT_EXIT(read_until_signalled(SIGINT), ::testing::ExitedWithCode(130), "");
  EXPECT_EXIT(read_until_signalled(SIGTERM), ::testing::ExitedWithCode(143), "");
}

}  // namespace
