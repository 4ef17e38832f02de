// SPDX-License-Identifier: MIT
// A memory shortage anywhere in a run ends it as fatal error 1: the error's
// screen for its pause where a screen is up, the line again on standard
// error, exit status 1, no core dump and no file written, whether the log
// is read in ranges by many threads (which first fall back to one) or in
// one, and whether what is short is the log's index, a range's part, the
// run's own state or the reserve for the way out.
//
// The index keeps a fraction of a byte an entry, so what a big log needs
// beyond a log of one entry is small and is measured rather than assumed:
// each limit is found by running the program itself, to 16 KiB, and a
// margin put above or below it. The big log of entries needs well over
// twice the margin more than a log of one entry (its index), and read in
// ranges each range's part keeps every node number it has seen while the
// first range has seen fewer than the totals' table holds (the first
// blocks of the big log name none), so that two threads need several MiB
// more than one.
//
// The sanitizers reserve far more address space than any such limit; their
// builds rely on the scratch block's test limit.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/sanitized_build.h"
#include "support/scratch_dir.h"

namespace {

constexpr const char* kSanitizedSkip = "the sanitizers reserve more address space than the limit";

constexpr const char* kLine = "ERROR (1): Not enough memory";
// A header the parser reads as a line of its own.
constexpr const char* kHeader =
    "=11/05/96 02:10:05 T 1      S:   45k R:  212k  14400 bps          HarborNet\n";
// Above the least limit a run needs; a fraction of what the big log needs
// beyond a log of one entry, or beyond one thread when read in ranges.
constexpr long kMarginKib = 512;

// A log of 24 MB (read in ranges where there are processors for it) in
// blocks of 3 MB: each but the first two (and so the first range of 4 MB)
// starts with entries that name every node number, 20 an entry, and is
// filled up with entries of one line (a log of some 6,930,000 entries) or
// with lines of text in the last of them.
struct BigLog {
  std::string bytes;
  int entries = 0;
};

enum class Filler { kEntries, kText };

BigLog big_log(Filler filler) {
  constexpr int kBlocks = 8;
  constexpr std::size_t kBlockBytes = 3000000;
  constexpr int kNodesPerEntry = 20;
  std::string nodes;
  int node_entries = 0;
  for (int first = 0; first < 65536; first += kNodesPerEntry, ++node_entries) {
    nodes += kHeader;
    for (int n = first; n < first + kNodesPerEntry && n < 65536; ++n)
      nodes += "! @" + std::to_string(n) + ": 1 msgs, 1k\n";
  }
  // The first blocks start with as many entries that name no node, so
  // that the log's first bytes hold many entries all the same.
  constexpr int kBlocksWithoutNodes = 2;
  std::string headers;
  for (int e = 0; e < node_entries; ++e) headers += kHeader;
  const std::string text_line(1023, 'x');
  BigLog made;
  made.bytes.reserve(kBlocks * kBlockBytes);
  for (int b = 0; b < kBlocks; ++b) {
    const std::string& first = b < kBlocksWithoutNodes ? headers : nodes;
    made.bytes += first;
    made.entries += node_entries;
    const std::size_t lines = (kBlockBytes - first.size()) / 2;
    const std::size_t filled = made.bytes.size() + lines * 2;
    if (filler == Filler::kEntries) {
      for (std::size_t i = 0; i < lines; ++i) made.bytes += "=\n";
      made.entries += static_cast<int>(lines);
    } else {
      while (made.bytes.size() < filled) made.bytes += text_line + "\n";
    }
  }
  return made;
}

int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// How many processors a run may use: every one this test has, or the first
// few of them (one: the program reads every log in one thread).
constexpr int kAllProcessors = 0;

// Keeps this thread to the first `count` processors it may use; nothing
// for kAllProcessors.
void keep_processors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (count == kAllProcessors || ::sched_getaffinity(0, sizeof set, &set) != 0) return;
  cpu_set_t kept;
  CPU_ZERO(&kept);
  for (int cpu = 0, left = count; cpu < CPU_SETSIZE && left > 0; ++cpu)
    if (CPU_ISSET(cpu, &set)) {
      CPU_SET(cpu, &kept);
      --left;
    }
  ::sched_setaffinity(0, sizeof kept, &kept);
}

// The environment of every run: the C locale, which needs no file. The C
// library gives up loading a locale silently when short of memory, which
// would leave the program more room under a lower limit than a higher one.
std::vector<std::string> environment() { return e2e::session_environment({"LANG=C"}); }

// The program on the host in the current directory, with pipes, under a
// limit of address space (KiB), on `processors` processors.
// Under limits too low for the C library to start it ends as it can, and
// leaves no core.
e2e::PipedRun run_limited(const std::vector<std::string>& args, const std::string& keys,
                          long limit_kib, int processors) {
  const rlim_t limit = static_cast<rlim_t>(limit_kib) * 1024;
  return e2e::run_piped(args, environment(), keys, [limit, processors] {
    keep_processors(processors);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const rlimit as{limit, limit};
    ::setrlimit(RLIMIT_AS, &as);
  });
}

bool ended_well(const e2e::PipedRun& run) {
  return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

// The least limit, to 16 KiB, under which the program ends well; -1 when
// it does not even under the largest tried. A run that works under a limit
// works under every higher one (MemoryShortageAtStart looks below it).
long least_limit_kib(const std::vector<std::string>& args, const std::string& keys,
                     int processors) {
  long fails = 0;
  long works = 256 << 10;
  if (!ended_well(run_limited(args, keys, works, processors))) return -1;
  while (works - fails > 16) {
    const long mid = (fails + works) / 2;
    (ended_well(run_limited(args, keys, mid, processors)) ? works : fails) = mid;
  }
  return works;
}

// The peak of a program's address space in KiB, as the kernel counts it.
long peak_address_space_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmPeak:", 0) == 0) return std::strtol(line.c_str() + 7, nullptr, 10);
  return -1;
}

// The peak address space of the viewer up to its first screen on the host in
// the current directory, without a limit, on `processors` processors.
long viewer_peak_kib(int processors) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ::sched_getaffinity(0, sizeof all, &all);
  keep_processors(processors);  // the session's program inherits them
  e2e::PtySession s({}, environment());
  ::sched_setaffinity(0, sizeof all, &all);
  if (!s.wait_for_text("Command (")) return -1;
  const long peak = peak_address_space_kib(s.pid());
  s.type("q");
  s.wait_exit();
  return peak;
}

struct ShortageCase {
  const char* name;
  std::vector<std::string> args;
  int processors;  // kAllProcessors: the big log is read in ranges
  bool screens;        // a screen is up (the viewer), else --json or --report
};

void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.name; }

class MemoryShortage : public ::testing::TestWithParam<ShortageCase> {
 protected:
  void SetUp() override {
    if (e2e::kSanitizedBuild) {
      GTEST_SKIP() << kSanitizedSkip;
    }
    const ShortageCase& c = GetParam();
    if (c.processors != 1 && usable_processors() < 2) {
      GTEST_SKIP() << "one processor: the log is read in one thread";
    }
  }

  // The least limit of the case's run on a host whose log holds one entry,
  // laid out in `dir`.
  long least_with_one_entry() {
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, kHeader);
    return least_limit_kib(GetParam().args, "q", GetParam().processors);
  }

  testing_support::ScratchDir dir;
};

// The limit lets the program work on a log of one entry, by a margin, and
// the big log needs more, whether read in ranges or not: the run ends as
// fatal error 1.
TEST_P(MemoryShortage, EndsTheRunAsErrorOne) {
  const ShortageCase& c = GetParam();
  const long least_kib = least_with_one_entry();
  ASSERT_GT(least_kib, 0) << "the program fails on a log of one entry";

  dir.write("LOGS/NETDAT0.LOG", big_log(Filler::kEntries).bytes);
  const auto before = dir.snapshot();
  const e2e::PipedRun run = run_limited(c.args, "q", least_kib + kMarginKib, c.processors);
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
}

// The exports read the big log as the viewer does: --json here in ranges
// where there are processors for them, --report in one thread.
INSTANTIATE_TEST_SUITE_P(
    Reads, MemoryShortage,
    ::testing::Values(ShortageCase{"viewer_in_ranges", {}, kAllProcessors, true},
                      ShortageCase{"viewer_in_one_thread", {}, 1, true},
                      ShortageCase{"json", {"--json"}, kAllProcessors, false},
                      ShortageCase{"report", {"--report"}, 1, false}),
    [](const ::testing::TestParamInfo<ShortageCase>& i) { return std::string(i.param.name); });

// A log of one entry, under a little less than it needs: whatever is short
// first (the reserve for the way out, the run's own state, a screen, the
// log's block), the run ends as fatal error 1. The reserve alone is
// 512 KiB, so that every limit tried leaves the heap room for its first
// blocks.
class MemoryShortageAtStart : public MemoryShortage {};

TEST_P(MemoryShortageAtStart, EndsTheRunAsErrorOne) {
  const ShortageCase& c = GetParam();
  const long least_kib = least_with_one_entry();
  ASSERT_GT(least_kib, 0) << "the program fails on a log of one entry";
  const auto before = dir.snapshot();
  for (long under_kib : {16L, 128L, 256L, 512L}) {
    SCOPED_TRACE("limit " + std::to_string(under_kib) + " KiB under the least");
    const e2e::PipedRun run = run_limited(c.args, "q", least_kib - under_kib, c.processors);
    ASSERT_TRUE(WIFEXITED(run.status)) << "wait status " << run.status << "\n" << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.err;
    EXPECT_EQ(run.err, std::string(kLine) + "\n");
    if (!c.screens) {
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_TRUE(dir.snapshot() == before) << "a file was written";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MemoryShortageAtStart,
    ::testing::Values(ShortageCase{"viewer", {}, 1, true},
                      ShortageCase{"json", {"--json"}, 1, false},
                      ShortageCase{"report", {"--report"}, 1, false}),
    [](const ::testing::TestParamInfo<ShortageCase>& i) { return std::string(i.param.name); });

// Read in ranges by two threads under a limit that the read in one thread
// fits and the ranges pass, the ranges give up and the log is read in one
// thread: the run works, and its index holds every entry. Half a MiB above
// what one thread needs, the threads' streams are had but not both their
// stacks; up to 2 MiB above it, and a margin under what two threads need,
// the threads start and a range's part runs short.
constexpr long kThreadsNotHadKib = 512;

struct FallBackCase {
  const char* name;
  long above_kib;  // the limit above what the read in one thread needs, at most
};

void PrintTo(const FallBackCase& c, std::ostream* os) { *os << c.name; }

class MemoryShortageInRanges : public ::testing::TestWithParam<FallBackCase> {};

TEST_P(MemoryShortageInRanges, FallsBackToOneThread) {
  if (e2e::kSanitizedBuild) {
    GTEST_SKIP() << kSanitizedSkip;
  }
  if (usable_processors() < 2) {
    GTEST_SKIP() << "one processor: the log is read in one thread";
  }
  const FallBackCase& c = GetParam();
  testing_support::ScratchDir dir;
  // Few entries: each read of the log in one thread is soon over.
  const BigLog log = big_log(Filler::kText);
  testing_support::write_host(dir, "LOGS/", "DATA/", 32, log.bytes);
  const long one_thread_kib = least_limit_kib({}, "q", 1);
  ASSERT_GT(one_thread_kib, 0) << "the program fails on the big log";

  // What two threads need beyond one, both shown on a terminal: the least
  // of a few runs, as how many parts are held at once depends on how the
  // threads meet.
  const long one_thread_peak_kib = viewer_peak_kib(1);
  long ranges_beyond_kib = viewer_peak_kib(2) - one_thread_peak_kib;
  for (int run = 0; run < 3; ++run)
    ranges_beyond_kib = std::min(ranges_beyond_kib, viewer_peak_kib(2) - one_thread_peak_kib);
  // The limit a margin under that, however little the ranges need.
  const long above_kib = std::min(c.above_kib, ranges_beyond_kib - kMarginKib);
  ASSERT_GE(above_kib, kThreadsNotHadKib)
      << "the read in ranges needs too little beyond one thread to show a fall-back";

  // '[' goes from the first entry to the last.
  const e2e::PipedRun run = run_limited({}, "[q", one_thread_kib + above_kib, 2);
  ASSERT_TRUE(WIFEXITED(run.status)) << "wait status " << run.status << "\n" << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string last =
      "Analysis of NETDAT0.LOG entry number " + std::to_string(log.entries) + ":";
  EXPECT_NE(run.out.find(last), std::string::npos) << run.out.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, MemoryShortageInRanges,
    ::testing::Values(FallBackCase{"threads_not_had", kThreadsNotHadKib},
                      FallBackCase{"short_in_a_range", 2048}),
    [](const ::testing::TestParamInfo<FallBackCase>& i) { return std::string(i.param.name); });

}  // namespace
