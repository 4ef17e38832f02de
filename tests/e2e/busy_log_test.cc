// SPDX-License-Identifier: MIT
// The log of a busy host, big enough to be read in ranges at once where the
// machine has two processors or more: the program indexes every entry and
// shows the last one as it is in the file.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kEntries = 240000;  // about 24 MiB

std::string entry(int i) {
  char header[96];
  std::snprintf(header, sizeof header,
                "=12/22/24 19:30:05 T %6d Snt   12Rcvd   34                      Kestnet\n",
                i % 60000 + 1);
  return std::string(header) + "-Connected to 'Node " + std::to_string(i) + " BBS', 2400\n" +
         "! Total: 1 msgs, 2k\n";
}

TEST(BusyLog, EveryEntryIsIndexedAndTheLastShownAsWritten) {
  testing_support::ScratchDir dir;
  std::string log;
  log.reserve(kEntries * 110);
  for (int i = 0; i < kEntries; ++i) log += entry(i);
  ASSERT_GT(log.size(), 16u << 20) << "too small to be read in ranges";
  testing_support::write_host(dir, "LOGS/", "DATA/", 32, log);

  // '[' goes from the first entry to the last.
  const e2e::PipedRun run = e2e::run_piped({}, e2e::session_environment(), "[");
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << run.err;
  const std::string last = "Analysis of NETDAT0.LOG entry number " + std::to_string(kEntries) + ":";
  EXPECT_NE(run.out.find(last), std::string::npos) << run.out.substr(0, 4000);
  const int last_node = (kEntries - 1) % 60000 + 1;
  EXPECT_NE(run.out.find("To  : @" + std::to_string(last_node) + " ( Kestnet)"), std::string::npos);
  EXPECT_NE(run.out.find("Connection: Node " + std::to_string(kEntries - 1) + " BB"),
            std::string::npos);
  EXPECT_EQ(run.err, "");
}

}  // namespace
