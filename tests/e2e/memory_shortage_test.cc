// SPDX-License-Identifier: MIT
// A memory shortage anywhere in the read of a big log ends the run as fatal
// error 1: the error's screen for its pause, the line again on standard
// error, exit status 1, no core dump and no file written, whether the log is
// read in ranges by many threads (which then fall back to one) or in one.
// The program runs under a limit of address space a little above what it
// needs on a log of one entry, which the index of a log of 2,000,000
// entries alone passes. The sanitizers reserve far more address space than
// any such limit; their builds rely on the scratch block's test limit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTRAVO_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRAVO_SANITIZED 1
#endif

namespace {

constexpr int kEntries = 2000000;
constexpr const char* kEntry = "=12/22/24 19:30:05 T   1234 Snt   12Rcvd   34\n";
constexpr const char* kLine = "ERROR (1): Not enough memory";

// The peak of the program's address space in KiB, as the kernel counts it.
[[maybe_unused]] long peak_address_space_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmPeak:", 0) == 0) return std::strtol(line.c_str() + 7, nullptr, 10);
  return -1;
}

struct ShortageCase {
  const char* name;
  std::vector<std::string> args;
  bool in_ranges;  // entries in the log's first 256 KiB: read by many threads
  bool screens;    // a screen is up (the viewer), else --json or --report
};

void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.name; }

class MemoryShortage : public ::testing::TestWithParam<ShortageCase> {};

TEST_P(MemoryShortage, EndsTheRunAsErrorOne) {
#if defined(KESTRAVO_SANITIZED)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  const ShortageCase& c = GetParam();
  testing_support::ScratchDir dir;
  testing_support::write_host(dir, "LOGS/", "DATA/", 32, kEntry);
  long needed_kib = -1;
  {
    // What the program needs with a log of one entry, its settings written.
    e2e::PtySession s({}, e2e::session_environment());
    ASSERT_TRUE(s.wait_for_text("Command (")) << s.output();
    needed_kib = peak_address_space_kib(s.pid());
    s.type("q");
    ASSERT_TRUE(s.wait_exit().has_value());
  }
  ASSERT_GT(needed_kib, 0);

  std::string log = c.in_ranges ? "" : std::string(300 << 10, '\n');
  log.reserve(log.size() + std::string(kEntry).size() * kEntries);
  for (int i = 0; i < kEntries; ++i) log += kEntry;
  dir.write("LOGS/NETDAT0.LOG", log);
  log.clear();
  const auto before = dir.snapshot();

  const rlim_t limit = static_cast<rlim_t>(needed_kib + 4096) * 1024;
  const e2e::PipedRun run = e2e::run_piped(c.args, e2e::session_environment(), "q", [limit] {
    const rlimit as{limit, limit};
    ::setrlimit(RLIMIT_AS, &as);
  });
  ASSERT_TRUE(WIFEXITED(run.status)) << "wait status " << run.status << "\n" << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.err;
  EXPECT_EQ(run.err, std::string(kLine) + "\n");
  if (c.screens) {
    // The error's screen, written for its pause, then the exit banner.
    EXPECT_NE(run.out.find(kLine), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Thank you for using"), std::string::npos);
  } else {
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(dir.snapshot() == before) << "a file was written";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Reads, MemoryShortage,
    ::testing::Values(ShortageCase{"viewer_in_ranges", {}, true, true},
                      ShortageCase{"viewer_in_one_thread", {}, false, true},
                      ShortageCase{"json", {"--json"}, true, false},
                      ShortageCase{"report", {"--report"}, false, false}),
    [](const ::testing::TestParamInfo<ShortageCase>& i) { return std::string(i.param.name); });

}  // namespace
