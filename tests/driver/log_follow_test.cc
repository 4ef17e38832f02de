// SPDX-License-Identifier: MIT
// The growth step without a terminal: after every way a log can grow, its
// index and totals are those a fresh read of the log gives at that moment;
// a log replaced, cut or written anew is read anew once it holds an entry,
// and nothing met meanwhile loses the picture.
#include "driver/log_follow.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "driver/due_totals.h"
#include "driver/run_state.h"
#include "driver/startup.h"
#include "log/log_index.h"
#include "support/entry_starts.h"
#include "support/growing_log.h"
#include "support/scratch_dir.h"
#include "totals/expect_totals.h"

namespace {

namespace fs = std::filesystem;
using kestravo::LogGrowth;
using kestravo::RunState;
using testing_support::append;
using testing_support::entry;
using testing_support::GrowthCase;
using testing_support::kLog;
using testing_support::same_totals;
using testing_support::ScratchDir;

// Log 0 of the current directory, opened and read as start-up reads it.
std::unique_ptr<RunState> fresh_read() {
  auto run = std::make_unique<RunState>();
  run->log.lognum = 0;
  if (!kestravo::open_log(run->log, run->logdir)) return run;
  kestravo::read_log(*run, {});
  return run;
}

// Followed from the read's sums without its last entry (as start-up leaves
// them), or from the sums of every entry alone.
std::unique_ptr<RunState> followed_read(bool without_last = true) {
  auto run = fresh_read();
  run->follow.enabled = true;
  if (!without_last) run->follow.sums_without_last.reset();
  kestravo::start_following(*run);
  return run;
}

// The index and totals of `run` are those of a fresh read of the log now.
testing::AssertionResult as_read_now(RunState& run) {
  const auto fresh = fresh_read();
  if (run.log.num_recs != fresh->log.num_recs)
    return testing::AssertionFailure()
           << run.log.num_recs + 1 << " entries indexed, a fresh read finds "
           << fresh->log.num_recs + 1;
  const std::vector<std::int64_t> starts =
      testing_support::every_entry_start(*fresh->log.net_log_file);
  for (int k = 0; k <= run.log.num_recs; ++k) {
    if (kestravo::seek_entry(run.log, k) != starts[static_cast<std::size_t>(k)])
      return testing::AssertionFailure() << "the start of entry " << k << " differs";
  }
  if (run.log.has_entries() && run.log.file_pos.last_offset() != starts.back())
    return testing::AssertionFailure() << "the last start differs";
  return same_totals(run.totals, fresh->totals);
}

class GrowthStep : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthStep, IndexAndTotalsEqualAFreshReadAfterEveryStep) {
  const GrowthCase& c = GetParam();
  for (const bool without_last : {true, false}) {
    SCOPED_TRACE(without_last ? "from the sums without the last entry" : "from the sums of all");
    ScratchDir dir;
    dir.write(kLog, c.start);
    auto run = followed_read(without_last);
    ASSERT_TRUE(kestravo::following(*run));
    for (std::size_t i = 0; i < c.growth.size(); ++i) {
      append(c.growth[i]);
      kestravo::follow_step(*run);
      ASSERT_TRUE(as_read_now(*run)) << "after growth " << i;
    }
    // A step that finds nothing new changes nothing.
    EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kNone);
    EXPECT_TRUE(as_read_now(*run));
  }
}

// Read while its last entry was being written, the log is followed from
// the sums of the entries before it: that entry is summed again as it
// grows, and the log is not read again for it.
TEST(GrowthStep, FollowsFromTheSumsOfTheEntriesBeforeTheLast) {
  ScratchDir dir;
  dir.write(kLog, entry(1, 10));
  const auto before_last = fresh_read();
  const std::string second = entry(2, 20);
  append(second.substr(0, second.size() / 2));
  auto run = followed_read();
  EXPECT_FALSE(run->follow.holds_first_pending);
  EXPECT_EQ(run->follow.first_pending, 1);
  ASSERT_NE(run->follow.sums, nullptr);
  EXPECT_TRUE(same_totals(*run->follow.sums, before_last->totals));
  EXPECT_TRUE(as_read_now(*run));
  append(second.substr(second.size() / 2));
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kMoreEntries);
  EXPECT_FALSE(run->follow.holds_first_pending);
  EXPECT_TRUE(as_read_now(*run));
}

// Indexed and shown, its totals summed after: whatever the log grew by
// before they are settled (before their summing began, or while it ran) is
// taken then, as growth, and the log is followed on from there.
TEST_P(GrowthStep, WhileTheTotalsAreDueIsTakenWhenTheyAreSettled) {
  const GrowthCase& c = GetParam();
  for (const bool summed_first : {false, true}) {
    SCOPED_TRACE(summed_first ? "summed before the growth" : "summed after the growth");
    ScratchDir dir;
    dir.write(kLog, c.start);
    auto run = std::make_unique<RunState>();
    run->follow.enabled = true;
    ASSERT_TRUE(kestravo::open_log(run->log, run->logdir));
    kestravo::index_leaving_totals_due(*run, {}, {});
    EXPECT_FALSE(kestravo::following(*run));
    if (summed_first) {
      kestravo::begin_due_totals(*run);
      while (!kestravo::due_totals_ready(*run)) std::this_thread::yield();
    }
    for (const std::string& bytes : c.growth) append(bytes);
    kestravo::begin_due_totals(*run);
    kestravo::settle_totals(*run);
    EXPECT_FALSE(run->totals_due);
    ASSERT_TRUE(kestravo::following(*run));
    ASSERT_TRUE(as_read_now(*run));
    EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kNone);
    append(entry(9, 90));
    kestravo::follow_step(*run);
    EXPECT_TRUE(as_read_now(*run));
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, GrowthStep, ::testing::ValuesIn(testing_support::growth_cases()));

TEST(GrowthStep, SaysWhetherTheEntryShownChanged) {
  ScratchDir dir;
  // The last entry without the blank line that would close it.
  const std::string second = entry(2, 20);
  dir.write(kLog, entry(1, 10) + second.substr(0, second.size() - 2));
  auto run = followed_read();
  run->log.entrynum = 1;  // the last entry
  append("9Duplicate post (subtype 33)\r\n");
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kShownEntry);
  append(entry(3, 30));
  // Entry 2 ended with the line before: it is as shown.
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kMoreEntries);
  run->log.entrynum = 0;
  append("9Duplicate post (subtype 34)\r\n");
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kMoreEntries);
  EXPECT_EQ(run->log.entrynum, 0);
}

// Every way the file under the log's name can stop being the log that was
// read: the step reads the log anew once it holds an entry, and keeps the
// picture until then.
struct ReplaceCase {
  const char* name;
  std::function<void()> before;  // the log holds entries 1 and 2 when it runs
  std::function<void()> after;   // then the file holds a log again
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReadAnew : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReadAnew, KeepsThePictureUntilTheFileHoldsAnEntryThenReadsItAsSDoes) {
  const ReplaceCase& c = GetParam();
  ScratchDir dir;
  dir.write(kLog, entry(1, 10) + entry(2, 20));
  auto run = followed_read();
  run->log.entrynum = 1;
  run->total = 1;
  const kestravo::total_struct before = run->totals;
  c.before();
  EXPECT_NE(kestravo::follow_step(*run), LogGrowth::kReadAnew);
  EXPECT_EQ(run->log.num_recs, 1);
  EXPECT_TRUE(same_totals(run->totals, before));
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kNone);
  c.after();
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kReadAnew);
  EXPECT_TRUE(as_read_now(*run));
  EXPECT_EQ(run->log.entrynum, 0);
  EXPECT_EQ(run->total, 0);
  // And the log read anew is followed in turn.
  append(entry(9, 90));
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kMoreEntries);
  EXPECT_TRUE(as_read_now(*run));
}

void set_mtime_later() {
  struct stat st {};
  ASSERT_EQ(::stat(kLog, &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_sec += 2;
  ASSERT_EQ(::utimensat(AT_FDCWD, kLog, times, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReadAnew,
    ::testing::Values(
        ReplaceCase{"renamed away, a new log not yet written",
                    [] {
                      fs::rename(kLog, "NETDAT1.LOG");
                      std::ofstream(kLog, std::ios::binary) << "";
                    },
                    [] { append(entry(7, 70)); }},
        ReplaceCase{"gone for a while", [] { fs::remove(kLog); },
                    [] { append(entry(7, 70)); }},
        ReplaceCase{"a directory in its place for a while",
                    [] {
                      fs::remove(kLog);
                      fs::create_directory(kLog);
                    },
                    [] {
                      fs::remove(kLog);
                      append(entry(7, 70));
                    }},
        ReplaceCase{"cut to nothing", [] { fs::resize_file(kLog, 0); },
                    [] { append(entry(7, 70)); }},
        ReplaceCase{"written anew shorter, with no entry yet",
                    [] { std::ofstream(kLog, std::ios::binary | std::ios::trunc) << "junk\r\n"; },
                    [] { append(entry(7, 70)); }}));

TEST(ReadAnew, AnAppendToTheOldLogJustBeforeTheRenameCountsUntilTheNewLogHoldsAnEntry) {
  ScratchDir dir;
  dir.write(kLog, entry(1, 10));
  auto run = followed_read();
  append(entry(2, 20));
  fs::rename(kLog, "NETDAT1.LOG");
  // Not yet an entry in the new log: the old one is read to its end.
  std::ofstream(kLog, std::ios::binary) << "";
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kMoreEntries);
  EXPECT_EQ(run->log.num_recs, 1);
  EXPECT_EQ(run->totals.sent, 30);
  append(entry(3, 3));
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kReadAnew);
  EXPECT_EQ(run->log.num_recs, 0);
  EXPECT_EQ(run->totals.sent, 3);
}

// A log that still holds an entry after it was cut or written anew is read
// anew at once.
struct AtOnceCase {
  const char* name;
  std::function<void()> change;  // the log holds entries to nodes 1 and 2, 30k sent
  int entries;
  int sent;
};

void PrintTo(const AtOnceCase& c, std::ostream* os) { *os << c.name; }

class ReadAnewAtOnce : public ::testing::TestWithParam<AtOnceCase> {};

TEST_P(ReadAnewAtOnce, WhenTheLogStillHoldsAnEntry) {
  const AtOnceCase& c = GetParam();
  ScratchDir dir;
  dir.write(kLog, entry(1, 10) + entry(2, 20));
  auto run = followed_read();
  c.change();
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kReadAnew);
  EXPECT_TRUE(as_read_now(*run));
  EXPECT_EQ(run->log.num_recs + 1, c.entries);
  EXPECT_EQ(run->totals.sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReadAnewAtOnce,
    ::testing::Values(
        AtOnceCase{"cut into its first entry", [] { fs::resize_file(kLog, 40); }, 1, 10},
        AtOnceCase{"written anew in place at the same size",
                   [] {
                     const std::string rewritten = entry(3, 30) + entry(4, 40);
                     ASSERT_EQ(fs::file_size(kLog), rewritten.size());
                     std::fstream(kLog, std::ios::binary | std::ios::in | std::ios::out)
                         << rewritten;
                     set_mtime_later();
                   },
                   2, 70}));

TEST(GrowthStep, NotFollowingWhenTheRunDoesNotFollowItsLog) {
  ScratchDir dir;
  dir.write(kLog, entry(1, 10));
  auto run = fresh_read();
  kestravo::start_following(*run);
  EXPECT_FALSE(kestravo::following(*run));
  append(entry(2, 20));
  EXPECT_EQ(kestravo::follow_step(*run), LogGrowth::kNone);
  EXPECT_EQ(run->log.num_recs, 0);
}

}  // namespace
