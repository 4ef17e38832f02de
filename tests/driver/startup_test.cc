// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/run_state.h"
#include "driver/due_totals.h"
#include "driver/startup.h"
#include "log/log_index.h"
#include "system/heap.h"
#include "system/program_exit.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace {

using testing_support::numbered_log;
using testing_support::row_text;
using testing_support::ScratchDir;
using testing_support::TestConsole;


// The run of the last start: a fresh one each time.
std::unique_ptr<kestravo::RunState> last_run;
// Valid only after a call of start, since last_run is null until then.
kestravo::RunState& state() { return *last_run; }

// Runs start-up alone; the result of initialize, or -(exit status + 1)
// when it stopped the program.
int start(std::vector<std::string> args) {
  // argv[0] is the program's name, so the options begin at index 1 as they do in main.
  std::vector<std::string> all{"kestravo"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must not grow or change from here on.
  // data() gives writable, null-terminated characters, as argv needs.
  for (std::string& a : all) argv.push_back(a.data());
  // Kept outside the function so that the tests can still look at the state after a ProgramExit
  // has unwound the call.
  last_run = std::make_unique<kestravo::RunState>();
  try {
    int result = -1;
    // A fatal condition inside the lambda becomes the error line, the wait and the exit banner,
    // and then leaves as a ProgramExit; `result` is set only when initialize returns.
    kestravo::stop_on_fatal_conditions(state(), [&] {
      result = kestravo::initialize(state(), static_cast<int>(argv.size()), argv.data());
    });
    return result;
  } catch (const platform::ProgramExit& exit) {
    // Exit status 0 gives -1 and status 1 gives -2, so a stop can't be mistaken for the 0 or 1
    // that initialize returns.
    return -(exit.status + 1);
  }
}
constexpr int kStoppedWithStatus1 = -2;

class StartupTest : public ::testing::Test {
 protected:
  // Six, two and three entries: the last indexes 5, 1 and 2 all differ, which shows which log an
  // entry number was bounded by.
  void SetUp() override { testing_support::write_host(dir, "logs/", "data/", 32, numbered_log(6), numbered_log(2), numbered_log(3)); }
  void TearDown() override {
    // Lifts the limit that NoScratchBlock sets, so that it doesn't reach into the next test.
    platform::limit_block_takes(-1);
    // last_run is still null when no test has called start yet. After a fatal stop close_log gets
    // a log whose net_log_file is null already.
    if (last_run) kestravo::close_log(state().log);
  }
  ScratchDir dir;
  // One console serves the whole test, so its recorded waits and screens add up over several
  // starts.
  TestConsole console;
};

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  // Logs and entries both count from 0 here, while the E option counts from 1: E=5 gives entrynum
  // 4.
  int lognum;
  int entrynum;
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTest : public StartupTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionTest, SelectsLogAndEntry) {
  const OptionCase& c = GetParam();
  ASSERT_EQ(start(c.args), 0);
  EXPECT_EQ(state().log.lognum, c.lognum);
  EXPECT_EQ(state().log.entrynum, c.entrynum);
}

// Numbers out of range move to the nearest end: LOG=7 gives 2, E=99 gives 5. The entry is bounded
// only once the log is known, so E=5 before L=1 still ends at 1, the last of two. An argument is
// split at '=', runs of it counting as one, and the second piece is the value; "E=2L=" holds both
// letters, so its "2L" is read as 2 for log and entry alike. 65539 wraps to 3, which is index 2.
// Text from a second '/' on is dropped, so /e=2 has no effect.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionTest,
    ::testing::Values(
        OptionCase{"none", {}, 0, 0},
        OptionCase{"log_1", {"L=1"}, 1, 0},
        OptionCase{"slash_lower_case", {"/l=2"}, 2, 0},
        OptionCase{"log_word", {"LOG=1"}, 1, 0},
        OptionCase{"log_bounded_above", {"LOG=7"}, 2, 0},
        OptionCase{"log_bounded_below", {"L=-1"}, 0, 0},
        OptionCase{"log_not_a_number", {"L=abc"}, 0, 0},
        OptionCase{"log_without_value", {"LOG"}, 0, 0},
        OptionCase{"log_empty_value", {"L="}, 0, 0},
        OptionCase{"doubled_equals", {"L==1"}, 1, 0},
        OptionCase{"second_piece_only", {"L=1=2"}, 1, 0},
        OptionCase{"first_log_option_wins", {"L=1", "L=2"}, 1, 0},
        OptionCase{"substring_match", {"XLOGX=2"}, 2, 0},
        OptionCase{"entry_5", {"E=5"}, 0, 4},
        OptionCase{"entry_word", {"entry=3"}, 0, 2},
        OptionCase{"entry_zero", {"E=0"}, 0, 0},
        OptionCase{"entry_negative", {"E=-4"}, 0, 0},
        OptionCase{"entry_beyond_last", {"E=99"}, 0, 5},
        OptionCase{"entry_bounded_by_selected_log", {"E=5", "L=1"}, 1, 1},
        OptionCase{"entry_without_value", {"ENTRY"}, 0, 0},
        OptionCase{"one_argument_serves_both", {"E=2L="}, 2, 1},
        OptionCase{"cut_at_second_slash", {"/l=1/e=2"}, 1, 0},
        OptionCase{"wraps_to_16_bits", {"E=65539"}, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Three dots belong to the text and six stand for the entries, which makes nine.
TEST_F(StartupTest, ShowsInitializingWithOneDotPerEntry) {
  ASSERT_EQ(start({}), 0);
  EXPECT_EQ(row_text(console.screen, 1), "Initializing........." /* six entries */);
  EXPECT_EQ(testing_support::row_colours(console.screen, 1, 1, 1), "f");
}

// The 15 characters of "Initializing..." and 60 dots make 75, so the line still fits on one row.
// num_recs is the index of the last entry, not a count, hence 59.
TEST_F(StartupTest, IndexesEveryEntryOfALongLogWithOneDotEach) {
  dir.write("logs/NETDAT1.LOG", numbered_log(60));
  ASSERT_EQ(start({"L=1", "E=60"}), 0);
  EXPECT_EQ(row_text(console.screen, 1), "Initializing..." + std::string(60, '.'));
  EXPECT_EQ(state().log.num_recs, 59);
  EXPECT_EQ(state().log.entrynum, 59);
}

struct ProgressCase {
  const char* name;
  std::string log;
  std::string line;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class TotalsProgress : public StartupTest, public ::testing::WithParamInterface<ProgressCase> {};

// Summing writes its progress line, one dot per entry, and ends the line.
TEST_P(TotalsProgress, WritesOneDotPerEntryAndEndsTheLine) {
  // The log must be in place before start, which opens and indexes it; the totals work from that
  // index.
  dir.write("logs/NETDAT2.LOG", GetParam().log);
  ASSERT_EQ(start({"L=2"}), 0);
  // Clears the start-up line away so that the progress line begins at the top left and can be read
  // from row 1.
  kestravo::clear_screen();
  kestravo::show_totals_progress(state());
  EXPECT_EQ(row_text(console.screen, 1), GetParam().line);
  // Row 2, column 1 shows that the line was ended, also when the log has no entry.
  EXPECT_EQ(console.screen.row(), 2);
  EXPECT_EQ(console.screen.col(), 1);
}

// The longest case takes 21 + 55 = 76 columns and so stays on one row.
INSTANTIATE_TEST_SUITE_P(
    Logs, TotalsProgress,
    ::testing::Values(ProgressCase{"no_entry", "", "Calculating Totals..."},
                      ProgressCase{"one_entry", numbered_log(1), "Calculating Totals...."},
                      ProgressCase{"fifty_five_entries", numbered_log(55),
                                   "Calculating Totals..." + std::string(55, '.')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, FirstStartRunsSetupAndWritesThreeLines) {
  ASSERT_FALSE(dir.exists("KESTRAVO.DAT"));
  auto before = dir.snapshot();
  ASSERT_EQ(start({}), 0);
  // The first line is empty, the second is the log directory from CONFIG.DAT and the third the
  // version from STATUS.DAT.
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nlogs/\n32\n");
  EXPECT_STREQ(state().logdir, "logs/");
  EXPECT_EQ(state().netver, 32);
  // Comparing whole snapshots shows that the settings file is the one difference and that its
  // temporary neighbour is gone.
  before["KESTRAVO.DAT"] = "\nlogs/\n32\n";
  EXPECT_EQ(dir.snapshot(), before);  // no file aside left
}

// The settings differ from what setup would write, logs/ and 32, so an unchanged file and the
// three entries of other/ show that setup didn't run.
TEST_F(StartupTest, ExistingSettingsAreUsedWithoutSetup) {
  dir.write("KESTRAVO.DAT", "\nother/\n40\n");
  dir.write("other/NETDAT0.LOG", numbered_log(3));
  ASSERT_EQ(start({}), 0);
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nother/\n40\n");
  EXPECT_EQ(state().log.num_recs, 2);
}

struct SetupRequestCase {
  const char* arg;
  bool setup;
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const SetupRequestCase& c, std::ostream* os) { *os << c.arg; }

class SetupRequestTest : public StartupTest, public ::testing::WithParamInterface<SetupRequestCase> {};

// The file starts with version 33 and the host has 32, so its third line tells whether setup has
// rewritten it. The request comes second, after L=0, so more than the first argument has to be
// looked at.
TEST_P(SetupRequestTest, OnlyTheWholeWordAsksForSetup) {
  dir.write("KESTRAVO.DAT", "\nlogs/\n33\n");
  ASSERT_EQ(start({"L=0", GetParam().arg}), 0);
  EXPECT_EQ(dir.read("KESTRAVO.DAT") == "\nlogs/\n32\n", GetParam().setup) << GetParam().arg;
}

// Unlike the log option, which is found inside a longer word such as XLOGX, this one must match
// whole, in either case and after at most a '/'. "/c/l=1" counts because it is cut at its second
// '/'.
INSTANTIATE_TEST_SUITE_P(Requests, SetupRequestTest,
                         ::testing::Values(SetupRequestCase{"/c", true}, SetupRequestCase{"c", true},
                                           SetupRequestCase{"/Config", true},
                                           SetupRequestCase{"CONFIG", true},
                                           SetupRequestCase{"/c/l=1", true},
                                           SetupRequestCase{"-c", false}, SetupRequestCase{"CC", false},
                                           SetupRequestCase{"CONFIGX", false}));

// The cut at the second '/' leaves "/c", so the l=1 never acts as an option.
TEST_F(StartupTest, SetupAskedTogetherWithALogOptionInOneArgumentLeavesLog0) {
  ASSERT_EQ(start({"/c/l=1"}), 0);
  EXPECT_EQ(state().log.lognum, 0);
}

// A log without entries is no error: start still returns 0. With -1 as the last index, the entry
// is bounded down to -1 as well.
TEST_F(StartupTest, EmptyLogLeavesEntryMinusOne) {
  dir.write("logs/NETDAT0.LOG", "-no entry here\n");
  ASSERT_EQ(start({}), 0);
  EXPECT_EQ(state().log.num_recs, -1);
  EXPECT_EQ(state().log.entrynum, -1);
}

TEST_F(StartupTest, LongArgumentsAreCutTo120Characters) {
  // "E=" and 118 zeros fill the 120 characters, so the 5 is lost and the value is 0. Below, 2 +
  // 117 + 1 is exactly 120, so the 3 is kept and gives index 2.
  std::string arg = "E=" + std::string(118, '0') + "5";  // the 5 is character 121
  ASSERT_EQ(start({arg}), 0);
  EXPECT_EQ(state().log.entrynum, 0);
  std::string fits = "E=" + std::string(117, '0') + "3";
  ASSERT_EQ(start({fits}), 0);
  EXPECT_EQ(state().log.entrynum, 2);
}

// A log that can't be opened at start-up comes back as the result 1 of initialize, not as a fatal
// stop, which would give kStoppedWithStatus1.
TEST_F(StartupTest, MissingLogReturnsOne) {
  dir.write("KESTRAVO.DAT", "\nnowhere/\n32\n");
  EXPECT_EQ(start({}), 1);
}

struct SettingsCase {
  const char* name;
  std::string settings;
  std::string logdir;
  int netver;
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsTest : public StartupTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsTest, ReadsDirectoryAndVersion) {
  const SettingsCase& c = GetParam();
  dir.write("KESTRAVO.DAT", c.settings);
  // The directory is put straight before the file name, so an empty one means the working
  // directory.
  dir.write(c.logdir + "NETDAT0.LOG", numbered_log(1));
  // The result is left unchecked, as the cases are only about the two values read.
  start({});
  EXPECT_EQ(std::string(state().logdir), c.logdir);
  EXPECT_EQ(state().netver, c.netver);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsTest,
    ::testing::Values(
        SettingsCase{"plain", "\nlogs/\n32\n", "logs/", 32},
        SettingsCase{"crlf", "\r\nlogs/\r\n35\r\n", "logs/", 35},
        SettingsCase{"empty_directory", "\n\n32\n", "", 32},
        SettingsCase{"ends_before_line_2", "\n", "", 0},
        SettingsCase{"ends_before_line_3", "\nlogs/\n", "logs/", 0},
        SettingsCase{"line_2_without_newline_loses_a_character", "\nlogs/x", "logs/", 0},
        SettingsCase{"blanks_and_sign", "\nlogs/\n  +33 rest\n", "logs/", 33},
        SettingsCase{"long_directory_read_back", "\n" + std::string(75, 'd') + "/ab/\n32\n",
                     std::string(75, 'd') + "/ab/", 32}),
    [](const auto& info) { return std::string(info.param.name); });

struct FatalCase {
  const char* name;
  int ernum;
  std::string message;  // the error row after the start-up line
};

// Fatal stops: the error line stays for 2000 ms, then the exit banner, status 1.
class FatalTest : public StartupTest {
 protected:
  // Needs the state that start leaves behind in last_run, and a console that has recorded no
  // earlier wait.
  void expect_fatal(const std::vector<std::string>& args, const std::string& message) {
    EXPECT_EQ(start(args), kStoppedWithStatus1);
    ASSERT_EQ(console.delay.waits, std::vector<int>{2000});
    // The screen as it was during the wait. The error line is gone from the present screen, which
    // shows the exit banner.
    const std::vector<std::string>& shown = console.delay.screens.at(0);
    EXPECT_NE(std::find(shown.begin(), shown.end(), message), shown.end()) << message;
    EXPECT_EQ(row_text(console.screen, 1), "     Thank you for using Kestravo 1.001.");
    EXPECT_EQ(state().error, 1);
    EXPECT_EQ(state().fatal_message, message);
    EXPECT_EQ(state().log.net_log_file, nullptr);
  }
};

// The block is taken by start-up, by each parse of the totals and of the
// entry shown: whichever take fails, the run stops with error 1. Summed
// before the first screen, a failed take stops the run before any key is
// waited for; summed after it, the entry shown is parsed second and the
// totals after it, and a failed take of theirs stops the run once it is
// known (at the latest at the orderly stop, here the end of the keys).
struct ShortTake {
  kestravo::TotalsTiming timing;
  int takes;          // the takes that succeed
  bool key_awaited;   // the first screen was up first
};

void PrintTo(const ShortTake& c, std::ostream* os) {
  *os << (c.timing == kestravo::TotalsTiming::kAfterFirstScreen ? "after" : "before") << c.takes;
}

class NoScratchBlock : public StartupTest, public ::testing::WithParamInterface<ShortTake> {
 protected:
  void TearDown() override {
    kestravo::set_totals_timing(kestravo::TotalsTiming::kByProcessors);
    StartupTest::TearDown();
  }
};

TEST_P(NoScratchBlock, StopsTheRunWithError1) {
  kestravo::set_totals_timing(GetParam().timing);
  platform::limit_block_takes(GetParam().takes);
  EXPECT_EQ(testing_support::run_with_keys(console, {}), 1);
  ASSERT_EQ(console.delay.waits, std::vector<int>{2000});
  const std::vector<std::string>& shown = console.delay.screens.at(0);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "ERROR (1): Not enough memory"), shown.end());
  EXPECT_EQ(row_text(console.screen, 1), "     Thank you for using Kestravo 1.001.");
  EXPECT_EQ(console.fatal_message, "ERROR (1): Not enough memory");
  EXPECT_EQ(console.keys.screens_at_waits().size(), GetParam().key_awaited ? 1u : 0u);
}

// Before: 0 start-up; 1 to 6 the parses of the six entries for the totals;
// 7 the parse of the entry first shown. After: 0 start-up; 1 the entry
// first shown; 2 to 7 the totals.
constexpr auto kBefore = kestravo::TotalsTiming::kBeforeFirstScreen;
constexpr auto kAfter = kestravo::TotalsTiming::kAfterFirstScreen;
INSTANTIATE_TEST_SUITE_P(Takes, NoScratchBlock,
                         ::testing::Values(ShortTake{kBefore, 0, false}, ShortTake{kBefore, 1, false},
                                           ShortTake{kBefore, 6, false}, ShortTake{kBefore, 7, false},
                                           ShortTake{kAfter, 0, false}, ShortTake{kAfter, 1, false},
                                           ShortTake{kAfter, 2, true}, ShortTake{kAfter, 7, true}),
                         [](const ::testing::TestParamInfo<ShortTake>& i) {
                           return std::string(i.param.timing == kAfter ? "After" : "Before") +
                                  "FirstScreenAfterTakes" + std::to_string(i.param.takes);
                         });

TEST_F(FatalTest, Error3WithoutConfig) {
  std::remove("CONFIG.DAT");
  expect_fatal({}, "ERROR (3): Cannot open CONFIG.DAT");
  // Setup failed before it had anything to save, so no settings file is made.
  EXPECT_FALSE(dir.exists("KESTRAVO.DAT"));
}

TEST_F(FatalTest, Error3KeepsGoodSettings) {
  dir.write("KESTRAVO.DAT", "\nlogs/\n33\n");
  std::remove("CONFIG.DAT");
  // /C forces setup although settings exist. It fails while reading the host's files, before the
  // old file is replaced, so version 33 stays.
  expect_fatal({"/C"}, "ERROR (3): Cannot open CONFIG.DAT");
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nlogs/\n33\n");
}

TEST_F(FatalTest, Error4NamesTheDataDirectory) {
  dir.write("KESTRAVO.DAT", "\nlogs/\n33\n");
  std::remove("data/STATUS.DAT");
  // The path is built from the data directory that CONFIG.DAT gives, which shows that CONFIG.DAT
  // was read first.
  expect_fatal({"c"}, "ERROR (4): Cannot open data/STATUS.DAT");
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nlogs/\n33\n");
}

TEST_F(FatalTest, Error5BelowVersion32) {
  dir.write("data/STATUS.DAT", testing_support::status_dat(31));
  expect_fatal({}, "ERROR (5): Incorrect NETxx version (Needs 32)");
  // The settings are saved before the version is checked, so the file holds 31 although the run
  // stops.
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nlogs/\n31\n");
}

// The version is kept as a signed 16-bit number: 40000 - 65536 = -25536. That is below 32, so it
// is refused like an old version.
TEST_F(FatalTest, Error5ForAVersionAbove32767) {
  dir.write("data/STATUS.DAT", testing_support::status_dat(40000));
  expect_fatal({}, "ERROR (5): Incorrect NETxx version (Needs 32)");
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nlogs/\n-25536\n");
}

// The new file is written aside; when it cannot take the settings file's
// place (a non-empty directory holds the name), it does not stay behind,
// and the settings serve this run.
TEST_F(StartupTest, SetupWhoseRenameFailsLeavesNoFileAside) {
  std::remove("KESTRAVO.DAT");
  // A file can't be renamed over a directory, so the last step of saving fails after the new file
  // has been written.
  dir.write("KESTRAVO.DAT/keep", "kept");
  const auto before = dir.snapshot();
  EXPECT_EQ(start({"C"}), 0);
  EXPECT_STREQ(state().logdir, "logs/");
  EXPECT_EQ(dir.snapshot(), before);
}

TEST_F(StartupTest, ErrorLineIsBlinkingLightRed) {
  std::remove("CONFIG.DAT");
  start({});
  // The error row is the second: the start-up line is ended first.
  EXPECT_EQ(console.delay.screens.at(0).at(1), "ERROR (3): Cannot open CONFIG.DAT");
  // row_colours counts rows from 1, so 2 is the row that at(1) gives above. Each cell yields its
  // colour and a '*' for blinking, here three times.
  EXPECT_EQ(testing_support::row_colours(console.delay.models.at(0), 2, 1, 3), "c*c*c*");
}

TEST_F(StartupTest, ShortHostFilesReadAsZeros) {
  // The log directory starts at byte 123 and its five characters end before byte 130. The data
  // directory starts at 204, beyond the end, and reads as empty.
  dir.write("CONFIG.DAT", testing_support::config_dat("logs/", "data/").substr(0, 130));
  // With an empty data directory the status file is looked for in the working directory.
  dir.write("STATUS.DAT", testing_support::status_dat(32));
  dir.write("logs/NETDAT0.LOG", numbered_log(1));
  ASSERT_EQ(start({}), 0);
  EXPECT_STREQ(state().logdir, "logs/");
  EXPECT_STREQ(state().datadir, "");
}

TEST_F(StartupTest, UnterminatedDirectoryIsCutAtItsField) {
  // Both fields are 81 bytes long, from 123 and from 204, which ends at 285. Filled to the last
  // byte they have no terminator, so reading must stop after 80 characters and not run on from one
  // field into the next.
  std::string config(285, '\0');
  config.replace(123, 81, std::string(81, 'L'));
  config.replace(204, 81, std::string(81, 'D'));
  dir.write("CONFIG.DAT", config);
  EXPECT_EQ(start({}), kStoppedWithStatus1);  // no status file in that directory
  EXPECT_EQ(std::string(state().datadir), std::string(80, 'D'));
}

}  // namespace

namespace {

// Start-up as a run without a screen makes it: no console is bound, the
// entries are counted through the callback, and a fatal condition arrives
// as a value.
class StartWithoutAConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::write_host(dir, "logs/", "data/", 32, numbered_log(6), numbered_log(55), numbered_log(3));
  }
  // Returns whether the log was opened; a fatal condition leaves as a FatalError instead. The
  // state is a member, so it can be looked at in either case.
  bool start_run(std::vector<std::string> args,
                 kestravo::SettingsUse settings = kestravo::SettingsUse::kSave) {
    std::vector<std::string> all{"kestravo"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    // Called once for each entry indexed. `found` is not reset here, so it adds up when a test
    // starts more than once.
    return kestravo::start_run(run, static_cast<int>(argv.size()), argv.data(), [this] { ++found; },
                               settings);
  }
  ScratchDir dir;
  kestravo::RunState run;
  int found = 0;
};

TEST_F(StartWithoutAConsole, OpensAndIndexesTheSelectedLog) {
  // Checks the premise of the test: with a console still bound, start-up could write to it and
  // nobody would notice.
  ASSERT_THROW(kestravo::bound_console(), std::logic_error) << "a console is bound";
  ASSERT_TRUE(start_run({"L=1", "E=55"}));
  EXPECT_EQ(found, 55);
  EXPECT_EQ(run.log.lognum, 1);
  EXPECT_EQ(run.log.num_recs, 54);
  EXPECT_EQ(run.log.entrynum, 54);
  EXPECT_STREQ(run.logdir, "logs/");
  // This fixture has no TearDown that closes the log, so a test that opens one closes it itself.
  kestravo::close_log(run.log);
}

TEST_F(StartWithoutAConsole, AFatalConditionIsThrownAsItsNumber) {
  std::remove("CONFIG.DAT");
  try {
    start_run({"C"});
    // Reached only when nothing was thrown. Without it the test would pass if setup ignored the
    // missing file.
    ADD_FAILURE() << "setup went on without CONFIG.DAT";
  } catch (const kestravo::FatalError& fatal) {
    EXPECT_EQ(fatal.ernum, 3);
  }
  // The stop came before any entry of a log was counted.
  EXPECT_EQ(found, 0);
}

// Setup succeeds here and only the chosen log is missing, which is reported by the return value
// and not by a FatalError.
TEST_F(StartWithoutAConsole, AMissingLogIsFalse) {
  std::remove("logs/NETDAT2.LOG");
  EXPECT_FALSE(start_run({"L=2"}));
  EXPECT_EQ(run.log.net_log_file, nullptr);
}

// Settings for this run only: the host's files are read as setup reads
// them whenever setup would run, and no file is written; a settings file
// that is there and not asked to be replaced is read as always.
TEST_F(StartWithoutAConsole, SettingsForThisRunOnlyWriteNothing) {
  struct Case {
    const char* settings_file;  // nullptr: none
    std::vector<std::string> args;
    const char* logdir;
    int netver;
  };
  // The third case has settings for other/ but asks for setup, so logs/ and 32 must come from the
  // host's files while the settings file keeps its bytes. The last one doesn't ask, so other/ and
  // 40 are used.
  const Case cases[] = {
      {nullptr, {}, "logs/", 32},
      {nullptr, {"C"}, "logs/", 32},
      {"\nother/\n40\n", {"C"}, "logs/", 32},
      {"\nother/\n40\n", {}, "other/", 40},
  };
  // The last case opens its log here; without it start_run would return false.
  dir.write("other/NETDAT0.LOG", numbered_log(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings_file ? c.settings_file : "no settings file");
    std::remove("KESTRAVO.DAT");
    if (c.settings_file) dir.write("KESTRAVO.DAT", c.settings_file);
    // A fresh state, so that no directory or version of the case before can pass for this one's.
    run = kestravo::RunState{};
    ASSERT_TRUE(start_run(c.args, kestravo::SettingsUse::kThisRunOnly));
    EXPECT_STREQ(run.logdir, c.logdir);
    EXPECT_EQ(run.netver, c.netver);
    // The data directory is known only when the host's CONFIG.DAT was read; the settings file
    // doesn't hold it, so it stays empty in the last case.
    EXPECT_STREQ(run.datadir, c.logdir == std::string("logs/") ? "data/" : "");
    if (c.settings_file)
      EXPECT_EQ(dir.read("KESTRAVO.DAT"), c.settings_file);
    else
      EXPECT_FALSE(dir.exists("KESTRAVO.DAT"));
    // The new settings are written under this name before they take the place of the old, so it
    // too must not appear.
    EXPECT_FALSE(dir.exists("KESTRAVO.DAT.new"));
    kestravo::close_log(run.log);
  }
}

}  // namespace
