// SPDX-License-Identifier: MIT
// The lines --follow writes as a log grows: after every way a log can grow,
// with pauses or without, the last line of each number is the entry as
// --json-lines writes it from the log now, every line says something new of
// its number, and the revisions count the lines of a number before.
#include "driver/followed_entries.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/entry_json.h"
#include "log/log_index.h"
#include "log/parser.h"
#include "support/growing_log.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using kestravo::FollowedEntries;
using testing_support::append;
using testing_support::entry;
using testing_support::GrowthCase;
using testing_support::kLog;
using testing_support::ScratchDir;
using Json = nlohmann::json;
using Clock = FollowedEntries::Clock;

kestravo::LogState indexed_log() {
  kestravo::LogState log;
  EXPECT_TRUE(kestravo::open_log(log, ""));
  kestravo::get_file_positions(log, {});
  return log;
}

// What --json-lines writes of the log now, one line an entry.
std::vector<std::string> json_lines_now() {
  kestravo::LogState log = indexed_log();
  std::vector<std::string> lines;
  kestravo::JsonText json;
  kestravo::net_struct e{};
  const kestravo::LogInfo info{0, "NETDAT0.LOG", "", log.num_recs + 1};
  for (int k = 0; k <= log.num_recs; ++k) {
    kestravo::read_log_entry(log, k, e);
    kestravo::write_entry_json(json, info, k + 1, e, kestravo::EntryForm::line);
    lines.emplace_back(json.text());
  }
  return lines;
}

// A follow of log 0 of the current directory, its lines kept, on a clock of
// its own.
struct Follow {
  explicit Follow(const kestravo::Selection& selection = {}, int entry_option = -1)
      : entries(selection, entry_option, [this](std::string_view line) { lines.emplace_back(line); }) {
    EXPECT_TRUE(entries.start(indexed_log(), now));
  }
  void grow(const std::string& bytes) {
    append(bytes);
    now += std::chrono::milliseconds(10);
    entries.take_growth(now);
    entries.write_when_quiet(now);
  }
  void pause() {
    now += FollowedEntries::kQuiet;
    entries.write_when_quiet(now);
  }

  std::vector<std::string> lines;
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  FollowedEntries entries;
};

// The lines, each number's last one without its revision, by number; and
// whether every line is new and carries the count of its number's lines
// before as its revision.
testing::AssertionResult last_of_each(const std::vector<std::string>& lines,
                                      std::map<int, std::string>& last) {
  std::map<int, int> count;
  for (const std::string& line : lines) {
    Json j = Json::parse(line);
    const int number = j["number"];
    const int revision = j.value("revision", 0);
    if (revision != count[number])
      return testing::AssertionFailure()
             << "entry " << number << " revision " << revision << " after " << count[number]
             << " lines";
    ++count[number];
    j.erase("revision");
    const std::string plain = j.dump();
    if (last.count(number) && last[number] == plain)
      return testing::AssertionFailure() << "entry " << number << " written twice alike";
    last[number] = plain;
  }
  return testing::AssertionSuccess();
}

// The follow's lines hold the log now, number for number.
testing::AssertionResult hold_the_log_now(const std::vector<std::string>& lines) {
  std::map<int, std::string> last;
  if (testing::AssertionResult each = last_of_each(lines, last); !each) return each;
  const std::vector<std::string> now = json_lines_now();
  if (last.size() != now.size())
    return testing::AssertionFailure() << last.size() << " numbers written, the log holds " << now.size();
  for (std::size_t k = 0; k < now.size(); ++k)
    if (last[static_cast<int>(k) + 1] != Json::parse(now[k]).dump())
      return testing::AssertionFailure() << "entry " << k + 1 << " is not as the log holds it";
  return testing::AssertionSuccess();
}

// Each line's number and revision (0 for none).
std::vector<std::pair<int, int>> numbers_and_revisions(const std::vector<std::string>& lines) {
  std::vector<std::pair<int, int>> got;
  for (const std::string& line : lines) {
    const Json j = Json::parse(line);
    got.emplace_back(j["number"], j.value("revision", 0));
  }
  return got;
}

class FollowLines : public ::testing::TestWithParam<GrowthCase> {};

// Without a pause an entry is written when the next one's header follows
// it; the last one once the log stands still after a line end.
TEST_P(FollowLines, HoldTheLogAfterTheLastEntryStandsStill) {
  const GrowthCase& c = GetParam();
  ScratchDir dir;
  dir.write(kLog, c.start);
  Follow follow;
  for (const std::string& bytes : c.growth) follow.grow(bytes);
  append("\r\n");  // the last line ended
  follow.grow("");
  follow.pause();
  EXPECT_TRUE(hold_the_log_now(follow.lines));
  // Standing still longer writes nothing more.
  const std::size_t written = follow.lines.size();
  follow.pause();
  EXPECT_EQ(follow.lines.size(), written);
}

// A pause after every step writes the last entry as it stands each time it
// changed, and the log is held after every step.
TEST_P(FollowLines, HoldTheLogAtEveryPauseAfterALineEnd) {
  const GrowthCase& c = GetParam();
  ScratchDir dir;
  dir.write(kLog, c.start);
  Follow follow;
  for (std::size_t i = 0; i < c.growth.size(); ++i) {
    follow.grow(c.growth[i]);
    follow.pause();
    const std::string log = dir.read(kLog);
    if (log.empty() || log.back() == '\n') {
      EXPECT_TRUE(hold_the_log_now(follow.lines)) << "step " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, FollowLines, ::testing::ValuesIn(testing_support::growth_cases()));

// The last entry waits for a line end and for kQuiet of standing still.
TEST(FollowLinesWait, ForALineEndAndForTheLogToStandStill) {
  ScratchDir dir;
  dir.write(kLog, entry(1, 10));
  Follow follow;
  ASSERT_EQ(follow.lines.size(), 1u);
  const std::string second = entry(2, 20);
  follow.grow(second.substr(0, 40));  // within its header
  follow.pause();
  EXPECT_EQ(follow.lines.size(), 1u) << "written before its line ended";
  follow.grow(second.substr(40, second.find('\n') + 1 - 40));
  EXPECT_EQ(follow.entries.quiet_due_in_ms(follow.now), 2000);
  follow.now += std::chrono::milliseconds(1990);
  follow.entries.write_when_quiet(follow.now);
  EXPECT_EQ(follow.lines.size(), 1u) << "written before the log stood still";
  follow.now += std::chrono::milliseconds(10);
  follow.entries.write_when_quiet(follow.now);
  ASSERT_EQ(follow.lines.size(), 2u);
  EXPECT_EQ(Json::parse(follow.lines[1])["number"], 2);
  EXPECT_EQ(follow.entries.quiet_due_in_ms(follow.now), -1);
  // The rest of it: written again, whole, once it stands still.
  follow.grow(second.substr(second.find('\n') + 1));
  follow.pause();
  ASSERT_EQ(follow.lines.size(), 3u);
  EXPECT_EQ(Json::parse(follow.lines[2])["revision"], 1);
  EXPECT_TRUE(hold_the_log_now(follow.lines));
}

// The selection decides which entries are written; one written is written
// again whenever it changes, so that its last line is what the log holds.
TEST(FollowLinesSelect, TheEntriesTheSelectionTakes) {
  ScratchDir dir;
  const std::string second = entry(2, 20);
  const std::size_t header_end = second.find('\n') + 1;
  dir.write(kLog, entry(1, 10) + second.substr(0, header_end));
  kestravo::Selection to_node_2;
  to_node_2.node = 2;
  Follow follow(to_node_2);
  ASSERT_EQ(follow.lines.size(), 1u);
  EXPECT_EQ(Json::parse(follow.lines[0])["number"], 2);
  follow.grow(second.substr(header_end));
  follow.pause();
  follow.grow(entry(3, 30) + entry(2, 40) + entry(4, 40));
  follow.pause();
  const std::vector<std::pair<int, int>> got = numbers_and_revisions(follow.lines);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {4, 0}}));
}

TEST(FollowLinesSelect, EOptionIsBoundedToTheEntriesOfTheFileAsItStarts) {
  ScratchDir dir;
  dir.write(kLog, entry(1, 10) + entry(2, 20));
  Follow follow({}, 9);
  follow.grow(entry(3, 30));
  follow.pause();
  ASSERT_EQ(follow.lines.size(), 1u);
  EXPECT_EQ(Json::parse(follow.lines[0])["number"], 2);
}

// A file started again (a new file under the log's name, or the file
// written anew): its entries from the first on, each number written before
// with its next revision.
TEST(FollowLinesAgain, AFileStartedAgainIsWrittenFromItsStartWithRevisions) {
  ScratchDir dir;
  dir.write(kLog, entry(1, 10) + entry(2, 20));
  Follow follow;
  follow.grow(entry(3, 30));
  fs::rename(kLog, "NETDAT1.LOG");
  dir.write(kLog, entry(7, 70) + entry(8, 80));
  EXPECT_FALSE(follow.entries.written_anew()) << "the file followed is still what it was";
  // The old file is read to its end: its last entry is complete.
  follow.entries.finish_file();
  follow.entries.finish_file();
  ASSERT_TRUE(follow.entries.start(indexed_log(), follow.now));
  follow.grow(entry(9, 90) + entry(5, 50) + entry(6, 60));
  follow.pause();
  const std::vector<std::pair<int, int>> got = numbers_and_revisions(follow.lines);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                     {1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}));
  EXPECT_TRUE(hold_the_log_now(follow.lines));
}

TEST(FollowLinesAgain, AFileWrittenAnewIsSeen) {
  ScratchDir dir;
  dir.write(kLog, entry(1, 10) + entry(2, 20));
  Follow follow;
  EXPECT_FALSE(follow.entries.written_anew());
  std::fstream(kLog, std::ios::binary | std::ios::in | std::ios::out) << entry(3, 30) + entry(4, 40);
  EXPECT_TRUE(follow.entries.written_anew());
}

}  // namespace
