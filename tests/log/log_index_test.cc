#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/program_state.h"
#include "log/log_index.h"
#include "platform/text_stream.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace {

using kestravo::file_pos;
using kestravo::num_recs;

std::string entries(int n) {
  std::string log;
  for (int i = 0; i < n; ++i) log += "=entry " + std::to_string(i) + "\r\n-Connected\r\n";
  return log;
}

struct IndexCase {
  const char* name;
  std::string log;
  std::vector<std::int64_t> starts;
};

class IndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexTest, FindsEveryEntryStart) {
  const IndexCase& c = GetParam();
  testing_support::TestConsole console;
  kestravo::reset_program_state();
  kestravo::net_log_file = platform::TextStream::from_bytes(c.log);
  kestravo::get_file_positions();
  ASSERT_EQ(num_recs, static_cast<int>(c.starts.size()) - 1);
  for (std::size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(file_pos[i], c.starts[i]) << i;
  EXPECT_EQ(testing_support::row_text(console.screen, 1), std::string(c.starts.size(), '.'));
  kestravo::close_log();
}

const std::string kLong81 = "-" + std::string(80, 'x');  // 81 characters before the '='

INSTANTIATE_TEST_SUITE_P(
    Logs, IndexTest,
    ::testing::Values(
        IndexCase{"empty_file", "", {}},
        IndexCase{"no_entry_line", "-Connected\n!Total\n", {}},
        IndexCase{"first_at_zero", "=a\n-b\n=c\n", {0, 6}},
        IndexCase{"crlf_offsets_count_cr", "=a\r\n-b\r\n=c\r\n", {0, 8}},
        IndexCase{"last_line_without_newline", "-x\n=z", {3}},
        IndexCase{"last_entry_line_with_newline_once", "=z\n", {0}},
        IndexCase{"only_first_character_counts", " =a\nx=b\n=c\n", {8}},
        IndexCase{"piece_after_81_characters", kLong81 + "=tail\n", {81}},
        IndexCase{"ctrl_z_ends_the_log", "=a\n\x1a=b\n", {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Index, FiftyEntriesAreAllIndexed) {
  testing_support::TestConsole console;
  kestravo::reset_program_state();
  kestravo::net_log_file = platform::TextStream::from_bytes(entries(50));
  kestravo::get_file_positions();
  EXPECT_EQ(num_recs, 49);
  EXPECT_EQ(file_pos[49], static_cast<std::int64_t>(entries(49).size()));
}

TEST(Index, EntriesAfterTheFiftiethAreNotReached) {
  testing_support::TestConsole console;
  kestravo::reset_program_state();
  kestravo::net_log_file = platform::TextStream::from_bytes(entries(51));
  kestravo::get_file_positions();
  EXPECT_EQ(num_recs, 49);
  EXPECT_EQ(testing_support::row_text(console.screen, 1), std::string(50, '.'));
  EXPECT_EQ(file_pos[50], 0);
}

TEST(Index, AReadErrorEndsTheIndexing) {
  testing_support::TestConsole console;
  testing_support::ScratchDir dir;
  dir.write("NETDAT0.LOG/inside", "");  // a directory where the log should be
  kestravo::reset_program_state();
  ASSERT_TRUE(kestravo::open_log(""));
  kestravo::get_file_positions();
  EXPECT_EQ(num_recs, -1);
}

TEST(Index, OpeningAnotherLogRebuildsFromSlotZero) {
  testing_support::TestConsole console;
  testing_support::ScratchDir dir;
  dir.write("logs/NETDAT0.LOG", entries(3));
  dir.write("logs/NETDAT2.LOG", "-x\n=only\n");
  kestravo::reset_program_state();
  ASSERT_TRUE(kestravo::open_log("logs/"));
  kestravo::get_file_positions();
  EXPECT_EQ(num_recs, 2);
  kestravo::lognum = 2;
  ASSERT_TRUE(kestravo::open_log("logs/"));
  num_recs = -1;
  kestravo::get_file_positions();
  EXPECT_EQ(num_recs, 0);
  EXPECT_EQ(file_pos[0], 3);
  kestravo::lognum = 1;
  EXPECT_FALSE(kestravo::open_log("logs/"));
  EXPECT_EQ(kestravo::net_log_file, nullptr);
}

TEST(Index, LogPathIsThePlainPrefixAndTheNumber) {
  EXPECT_EQ(kestravo::log_path("", 0), "NETDAT0.LOG");
  EXPECT_EQ(kestravo::log_path("c:/host/logs", 2), "c:/host/logsNETDAT2.LOG");
}

}  // namespace
