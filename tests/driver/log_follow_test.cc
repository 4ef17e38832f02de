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
#include <vector>

#include "driver/run_state.h"
#include "driver/startup.h"
#include "log/log_index.h"
#include "support/entry_starts.h"
#include "support/scratch_dir.h"
#include "totals/expect_totals.h"

namespace {

namespace fs = std::filesystem;
using kestravo::LogGrowth;
using kestravo::RunState;
using testing_support::same_totals;
using testing_support::ScratchDir;

constexpr const char* kLog = "NETDAT0.LOG";

void append(const std::string& bytes) {
  std::ofstream(kLog, std::ios::binary | std::ios::app) << bytes;
}

// Log 0 of the current directory, opened and read as start-up reads it.
std::unique_ptr<RunState> fresh_read() {
  auto run = std::make_unique<RunState>();
  run->log.lognum = 0;
  if (!kestravo::open_log(run->log, run->logdir)) return run;
  kestravo::read_log(*run, {});
  return run;
}

std::unique_ptr<RunState> followed_read() {
  auto run = fresh_read();
  run->follow.enabled = true;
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

// An entry to node `node` with `sent` k sent (0 to 999), its statistics of
// node_count nodes from nodes_from on, a file received and a duplicate post.
std::string entry(int node, int sent, int nodes_from = 0, int node_count = 1) {
  char header[100];
  std::snprintf(header, sizeof header, "=11/05/96 02:10:05 T %-6dS:  %3dk R:    2k  14400 bps          HarborNet\r\n", node, sent);
  std::string e = std::string(header) +
                  "-Connected at 14400 'CONNECT 14400'\r\n-Used Zmodem, 1650 cps\r\n\r\n" +
                  "!Total: 9 msgs, 17k\r\n";
  for (int n = nodes_from; n < nodes_from + node_count; ++n)
    e += "! @" + std::to_string(n) + ": 2 msgs, 3k\r\n";
  e += "!Received file F" + std::to_string(node) + ".ZIP\r\n\r\n";
  e += "9Duplicate post (subtype " + std::to_string(node % 40) + ")\r\n\r\n";
  return e;
}

// The lines of a text, each with its line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(from, end - from));
    from = end;
  }
  return lines;
}

std::vector<std::string> bytes_of(const std::string& text) {
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  return bytes;
}

struct GrowthCase {
  const char* name;
  std::string start;                // the log as it is read
  std::vector<std::string> growth;  // appended one after another, a step after each
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

std::vector<GrowthCase> growth_cases() {
  std::string many_nodes;  // past every table: nodes, subtypes, files dropped
  for (int k = 0; k < 30; ++k) many_nodes += entry(k, k + 1, k * 3, 4);
  const std::string long_line(300, 'x');
  return {
      {"whole entries", entry(1, 10), {entry(2, 20), entry(3, 30) + entry(4, 40)}},
      {"an entry line by line", entry(1, 10), lines_of(entry(2, 20))},
      {"an entry a byte at a time", entry(1, 10), bytes_of(entry(2, 20).substr(0, 120))},
      {"the last entry read grows, then another comes",
       entry(1, 10) + "=11/05/96 03:00:00 T 9   S:   4k R:  2k  HarborNet\r\n",
       {"! @5: 1 msgs, 1k\r\n", "9Duplicate post (subtype 3)\r\n", entry(2, 20),
        "! @6: 1 msgs, 1k\r\n"}},
      {"a log with no entry gets some", "junk before any entry\r\n",
       {"more junk", "\r\n", entry(1, 10), entry(2, 20)}},
      {"an empty log gets some", "", lines_of(entry(1, 10) + entry(2, 20))},
      {"the tables overflow as entries come", many_nodes,
       {entry(100, 1, 200, 5), entry(101, 2, 0, 3), entry(102, 3, 300, 2)}},
      {"a line without end in pieces, an entry start at the 82nd character", entry(1, 10),
       {long_line.substr(0, 50), long_line.substr(0, 31) + "=", "rest of it\r\n", entry(2, 5)}},
      {"a block of zero bytes, then an entry", entry(1, 10),
       {std::string(4096, '\0'), "\r\n", entry(2, 20)}},
      {"a line end split between its carriage return and newline", entry(1, 10),
       {"! @7: 1 msgs, 1k\r", "\n", entry(2, 20).substr(0, 30), entry(2, 20).substr(30)}},
      {"a Ctrl-Z ends the log, and nothing after it counts", entry(1, 10),
       {entry(2, 20) + "\x1a", entry(3, 30), entry(4, 40)}},
  };
}

class GrowthStep : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthStep, IndexAndTotalsEqualAFreshReadAfterEveryStep) {
  const GrowthCase& c = GetParam();
  ScratchDir dir;
  dir.write(kLog, c.start);
  auto run = followed_read();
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

INSTANTIATE_TEST_SUITE_P(Logs, GrowthStep, ::testing::ValuesIn(growth_cases()));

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
