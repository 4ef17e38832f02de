// SPDX-License-Identifier: MIT
// The entry index: where every entry starts, however many there are, one
// progress call a found entry.
#include "log/log_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "support/entry_starts.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace {

struct IndexCase {
  const char* name;
  std::string log;
  std::vector<std::int64_t> starts;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class EntryStarts : public log_fixture::LogTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(EntryStarts, RecordsEachEntryStart) {
  open_log_bytes(GetParam().log);
  EXPECT_EQ(testing_support::every_entry_start(*log.net_log_file), GetParam().starts);
  testing_support::expect_index_holds(log, GetParam().starts);
  EXPECT_EQ(found, static_cast<int>(GetParam().starts.size()));
}

std::string entries(int n) {
  std::string log;
  for (int i = 0; i < n; ++i) log += "=entry\n+x\n";
  return log;
}

std::vector<std::int64_t> starts_every(int n, int step) {
  std::vector<std::int64_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<std::int64_t>(i) * step);
  return v;
}

// Entries far apart among runs of near ones: the index keeps the start of
// an entry that lies far past the last one kept, whatever its number.
IndexCase far_and_near_entries() {
  IndexCase c{"FarAndNearEntries", "", {}};
  const std::string far(kestravo::EntryIndex::kKeepBytes + 1000, 'x');
  for (int run = 0; run < 3; ++run) {
    c.starts.push_back(static_cast<std::int64_t>(c.log.size()));
    c.log += "=far\n" + far + "\n";
    for (int i = 0; i < 100 + run; ++i) {
      c.starts.push_back(static_cast<std::int64_t>(c.log.size()));
      c.log += "=near\n";
    }
  }
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, EntryStarts,
    ::testing::Values(
        IndexCase{"EmptyFile", "", {}},
        IndexCase{"NoEntryLine", "+x\n-y\n", {}},
        IndexCase{"FirstEntryAtPositionZero", "=a\n+x\n=b\n", {0, 6}},
        IndexCase{"EntryAfterOtherLines", "+x\n=a\n", {3}},
        IndexCase{"LastLineWithoutNewline", "=a\n=b", {0, 3}},
        IndexCase{"OnlyTheFirstCharacterCounts", " =a\nx=b\n", {}},
        IndexCase{"FortyNineEntries", entries(49), starts_every(49, 10)},
        IndexCase{"FiftyEntries", entries(50), starts_every(50, 10)},
        IndexCase{"FiftyOneEntries", entries(51), starts_every(51, 10)},
        IndexCase{"AThousandEntries", entries(1000), starts_every(1000, 10)},
        far_and_near_entries(),
        // A line of more than 81 characters is taken in pieces of 81; a
        // piece that begins with '=' starts an entry.
        IndexCase{"EqualsAsThe82ndCharacter", "=a\n" + std::string(81, 'x') + "=b\n", {0, 84}},
        IndexCase{"EqualsAsThe83rdCharacterIsNoStart", "=a\n" + std::string(82, 'x') + "=b\n", {0}},
        // Positions are byte offsets in the file, carriage returns counted.
        IndexCase{"CarriageReturnsCountInPositions", "=a\r\n+x\r\n=b\r\n", {0, 8}},
        IndexCase{"CtrlZEndsTheFile", "=a\n\x1A=b\n", {0}}),
    [](const ::testing::TestParamInfo<IndexCase>& i) { return std::string(i.param.name); });

using EntryIndexFile = log_fixture::LogTest;

// A log that can be opened but not read (a directory) ends the indexing as
// the end of the file would.
TEST_F(EntryIndexFile, ReadErrorEndsTheIndexing) {
  testing_support::ScratchDir dir;
  // A regular file whose every read fails: this process's memory at offset 0.
  std::filesystem::create_directory("logs");
  std::filesystem::create_symlink("/proc/self/mem", "logs/NETDAT0.LOG");
  log.lognum = 0;
  ASSERT_TRUE(kestravo::open_log(log, "logs/"));
  kestravo::get_file_positions(log, [this] { ++found; });
  EXPECT_TRUE(log.net_log_file->failed());
  EXPECT_EQ(log.num_recs, -1);
  EXPECT_EQ(found, 0);
}

TEST_F(EntryIndexFile, FileAcrossReadBlocksIndexesTheSameAsInMemory) {
  // Entries beyond the first 64 KiB block of the file stream.
  std::string bytes;
  for (int i = 0; i < 80; ++i) bytes += "=e" + std::string(2000 + i, 'x') + "\r\n";
  testing_support::ScratchDir dir;
  dir.write("NETDAT1.LOG", bytes);
  log.lognum = 1;
  ASSERT_TRUE(kestravo::open_log(log, ""));
  kestravo::get_file_positions(log, {});
  const std::vector<std::int64_t> want = testing_support::every_entry_start(*log.net_log_file);
  EXPECT_EQ(want.size(), 80u);
  testing_support::expect_index_holds(log, want);
  open_log_bytes(bytes);
  testing_support::expect_index_holds(log, want);
}

TEST_F(EntryIndexFile, ReopeningRebuildsFromSlotZero) {
  open_log_bytes(entries(3));
  open_log_bytes("+x\n=only\n");
  testing_support::expect_index_holds(log, {3});
  EXPECT_EQ(log.num_recs, 0);
}

TEST_F(EntryIndexFile, AMissingLogDoesNotOpenAndClosesTheOldOne) {
  testing_support::ScratchDir dir;
  dir.write("logs/NETDAT0.LOG", entries(2));
  log.lognum = 0;
  ASSERT_TRUE(kestravo::open_log(log, "logs/"));
  kestravo::get_file_positions(log, {});
  log.lognum = 1;
  EXPECT_FALSE(kestravo::open_log(log, "logs/"));
  EXPECT_EQ(log.net_log_file, nullptr);
  EXPECT_TRUE(log.file_pos.empty());
  EXPECT_EQ(log.num_recs, -1);
}

TEST(LogPath, IsThePlainPrefixAndTheNumber) {
  EXPECT_EQ(kestravo::log_path("", 0), "NETDAT0.LOG");
  EXPECT_EQ(kestravo::log_path("c:/host/logs", 2), "c:/host/logsNETDAT2.LOG");
}

}  // namespace
