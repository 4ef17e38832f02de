// SPDX-License-Identifier: MIT
// How the program finds the host's files: names in another case, a log
// directory without its '/', files that are no regular files, settings that
// can't be saved, and a signal while it looks for them. The host's files
// are byte-identical after every run.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "driver/setup.h"
#include "system/signals.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace {

namespace fs = std::filesystem;
using testing_support::numbered_log;
using testing_support::ScratchDir;
using testing_support::TestConsole;


using Files = std::vector<std::pair<std::string, std::string>>;

// A host with logs of 3, 2 and 1 entries in logs/ and version 32 in data/.
class HostFiles : public ::testing::Test {
 protected:
  HostFiles() { testing_support::write_host(dir, "logs/", "data/", 32, numbered_log(3), numbered_log(2), numbered_log(1)); }

  // Renames run first, in the order given, then the extra files are written, so an extra named
  // CONFIG.DAT takes the place of the one the constructor wrote. A rename whose source is missing
  // throws and fails the test.
  void lay_out(const Files& renames, const Files& extra) {
    for (const auto& [from, to] : renames) fs::rename(from, to);
    for (const auto& [name, bytes] : extra) dir.write(name, bytes);
  }

  // Runs the whole program; the first row at the last wait for a key (the
  // heading of the entry shown), and the exit status in `status`.
  std::string run(const std::string& keys, std::vector<std::string> args) {
    // The snapshot is the baseline for expect_host_untouched(), so lay_out() and other changes to
    // the host must come before run(). A second run takes a new baseline.
    before = dir.snapshot();
    console = std::make_unique<TestConsole>(keys);
    status = testing_support::run_with_keys(*console, std::move(args));
    const auto& waits = console->keys.screens_at_waits();
    // Empty when the program ended without once waiting for a key, as it may when start-up fails.
    return waits.empty() ? "" : waits.back().front();
  }

  // Nothing of the host changed; setup may have made a KESTRAVO.DAT that
  // was not there before.
  void expect_host_untouched() const {
    std::map<std::string, std::string> after = dir.snapshot();
    // Only a file that this run created is left out. A KESTRAVO.DAT that was there before stays in
    // the comparison, and so does a settings file under a name in another case.
    if (!before.count("KESTRAVO.DAT")) after.erase("KESTRAVO.DAT");
    EXPECT_EQ(after, before);
  }

  ScratchDir dir;
  std::unique_ptr<TestConsole> console;
  std::map<std::string, std::string> before;
  // No exit status is negative, so a test that checks this without calling run() fails.
  int status = -1;
};

// Each rename is a pair of old and new name, each extra a pair of name and bytes. The heading
// tells which log was read, since the logs that could be mistaken for one another differ in their
// number of entries.
struct NamesCase {
  const char* name;
  Files renames;
  Files extra;
  std::string keys;
  std::vector<std::string> args;
  std::string heading;  // of the entry shown last
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

class FoundInAnyCase : public HostFiles, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(FoundInAnyCase, ReadsTheFileMeant) {
  const NamesCase& c = GetParam();
  lay_out(c.renames, c.extra);
  // This comes before the other checks, because run() creates the console and sets the status they
  // read.
  EXPECT_EQ(run(c.keys, c.args), c.heading);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(console->fatal_message, "");
  expect_host_untouched();
}

// E=99 is past the end and shows the last entry: number 3 in logs/NETDAT0.LOG. Had the log of five
// entries in other/ been read, the heading would say 5.
const std::string kLast0 = "Analysis of NETDAT0.LOG entry number 3:";

INSTANTIATE_TEST_SUITE_P(
    Names, FoundInAnyCase,
    ::testing::Values(
        NamesCase{"config_dat", {{"CONFIG.DAT", "config.dat"}}, {}, "", {"E=99"}, kLast0},
        NamesCase{"status_dat", {{"data/STATUS.DAT", "data/status.dat"}}, {}, "", {"E=99"}, kLast0},
        NamesCase{"log", {{"logs/NETDAT0.LOG", "logs/netdat0.log"}}, {}, "", {"E=99"}, kLast0},
        NamesCase{"log_selected_later",
                  {{"logs/NETDAT1.LOG", "logs/Netdat1.Log"}},
                  {},
                  "S1\rG99\r",
                  {},
                  "Analysis of NETDAT1.LOG entry number 2:"},
        NamesCase{"kestravo_dat",
                  {},
                  {{"kestravo.dat", "\nother/\n40\n"}, {"other/NETDAT0.LOG", numbered_log(5)}},
                  "",
                  {"E=99"},
                  "Analysis of NETDAT0.LOG entry number 5:"},
        NamesCase{"all_at_once",
                  {{"CONFIG.DAT", "config.dat"},
                   {"data/STATUS.DAT", "data/status.dat"},
                   {"logs/NETDAT0.LOG", "logs/netdat0.log"}},
                  {},
                  "",
                  {"E=99"},
                  kLast0},
        NamesCase{"exact_name_wins",
                  {},
                  {{"config.dat", testing_support::config_dat("other/", "data/")},
                   {"other/NETDAT0.LOG", numbered_log(5)}},
                  "",
                  {"E=99"},
                  kLast0},
        NamesCase{"several_the_most_upper_case",
                  {{"CONFIG.DAT", "Config.DAT"}},
                  {{"config.dat", testing_support::config_dat("other/", "data/")},
                   {"other/NETDAT0.LOG", numbered_log(5)}},
                  "",
                  {"E=99"},
                  kLast0},
        NamesCase{"log_directory_without_its_slash",
                  {},
                  {{"CONFIG.DAT", testing_support::config_dat("logs", "data/")}},
                  "",
                  {"E=99"},
                  kLast0},
        NamesCase{"without_its_slash_selected_later",
                  {},
                  {{"CONFIG.DAT", testing_support::config_dat("logs", "data/")}},
                  "S1\rG99\r",
                  {},
                  "Analysis of NETDAT1.LOG entry number 2:"},
        NamesCase{"without_its_slash_the_plain_prefix_first",
                  {},
                  {{"CONFIG.DAT", testing_support::config_dat("logs", "data/")},
                   {"logsNETDAT0.LOG", numbered_log(1)}},
                  "",
                  {"E=99"},
                  "Analysis of NETDAT0.LOG entry number 1:"},
        NamesCase{"without_its_slash_and_in_another_case",
                  {{"logs/NETDAT0.LOG", "logs/netdat0.log"}},
                  {{"CONFIG.DAT", testing_support::config_dat("logs", "data/")}},
                  "",
                  {"E=99"},
                  kLast0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostFiles, SetupReplacesTheSettingsUnderTheNameTheyHave) {
  // These settings name a directory that doesn't exist here, so the expected heading can only come
  // from settings that /c took anew from the host's own files: logs/ and version 32.
  lay_out({}, {{"kestravo.dat", "\nother/\n40\n"}});
  EXPECT_EQ(run("", {"/c", "E=99"}), kLast0);
  EXPECT_EQ(dir.read("kestravo.dat"), "\nlogs/\n32\n");
  // A second file under the upper-case name would leave two settings files, of which the old one
  // would no longer count.
  EXPECT_FALSE(fs::exists("KESTRAVO.DAT"));
}

// Any kind other than "fifo" and "directory" is taken as the target of a symbolic link, so a
// misspelt kind makes a dangling link.
struct NotRegularCase {
  const char* name;
  Files extra;
  const char* place;      // what is put there
  const char* kind;       // "fifo", "directory" or a link's target
  std::string keys;
  std::string message;    // the fatal line
};

void PrintTo(const NotRegularCase& c, std::ostream* os) { *os << c.name; }

class NotARegularFile : public HostFiles, public ::testing::WithParamInterface<NotRegularCase> {};

TEST_P(NotARegularFile, IsThatFilesErrorAndStaysInPlace) {
  const NotRegularCase& c = GetParam();
  lay_out({}, c.extra);
  // For config.dat it is CONFIG.DAT that has to go: the exact name wins, and the program would
  // never look at the fifo.
  fs::remove(c.place == std::string("config.dat") ? "CONFIG.DAT" : c.place);
  if (c.kind == std::string("fifo")) {
    ASSERT_EQ(::mkfifo(c.place, 0600), 0);
  } else if (c.kind == std::string("directory")) {
    // Writing a file inside it brings the directory into being.
    dir.write(std::string(c.place) + "/inside", "x");
  } else {
    // A relative target is resolved from the link's own directory, so "absent" means logs/absent,
    // which doesn't exist, and the log counts as missing rather than as not regular.
    fs::create_symlink(c.kind, c.place);
  }
  run(c.keys, {});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console->fatal_message, c.message);
  expect_host_untouched();
}

// The number in the message goes with the file: 2 for a log, 3 for the configuration, 4 for the
// status. Opening a fifo to read blocks until a writer comes, and /dev/zero never ends, so a
// program that opened and read them plainly would hang here instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Places, NotARegularFile,
    ::testing::Values(
        NotRegularCase{"config_fifo", {}, "CONFIG.DAT", "fifo", "",
                       "ERROR (3): Cannot open CONFIG.DAT: not a regular file"},
        NotRegularCase{"config_fifo_in_another_case", {}, "config.dat", "fifo", "",
                       "ERROR (3): Cannot open config.dat: not a regular file"},
        NotRegularCase{"config_directory", {}, "CONFIG.DAT", "directory", "",
                       "ERROR (3): Cannot open CONFIG.DAT: not a regular file"},
        NotRegularCase{"status_fifo", {}, "data/STATUS.DAT", "fifo", "",
                       "ERROR (4): Cannot open data/STATUS.DAT: not a regular file"},
        NotRegularCase{"status_link_to_a_device", {}, "data/STATUS.DAT", "/dev/zero", "",
                       "ERROR (4): Cannot open data/STATUS.DAT: not a regular file"},
        NotRegularCase{"log_fifo", {}, "logs/NETDAT0.LOG", "fifo", "",
                       "ERROR (2): Cannot open logs/NETDAT0.LOG: not a regular file"},
        NotRegularCase{"log_link_to_a_device", {}, "logs/NETDAT0.LOG", "/dev/zero", "",
                       "ERROR (2): Cannot open logs/NETDAT0.LOG: not a regular file"},
        NotRegularCase{"log_directory", {}, "logs/NETDAT0.LOG", "directory", "",
                       "ERROR (2): Cannot open logs/NETDAT0.LOG: not a regular file"},
        NotRegularCase{"log_selected_later", {}, "logs/NETDAT1.LOG", "fifo", "S1\r",
                       "ERROR (2): Cannot open logs/NETDAT1.LOG: not a regular file"},
        NotRegularCase{"log_directory_without_its_slash",
                       {{"CONFIG.DAT", testing_support::config_dat("logs", "data/")}},
                       "logs/NETDAT0.LOG", "fifo", "",
                       "ERROR (2): Cannot open logs/NETDAT0.LOG: not a regular file"},
        NotRegularCase{"missing_log_names_the_path_tried_first",
                       {{"CONFIG.DAT", testing_support::config_dat("logs", "data/")}},
                       "logs/NETDAT0.LOG", "absent", "",
                       "ERROR (2): Cannot open logsNETDAT0.LOG"}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file that is no regular file stops the program before it takes
// the terminal; should one appear later all the same, it is not replaced
// and the settings serve this run only.
TEST_F(HostFiles, SettingsThatCannotBeSavedServeThisRunOnly) {
  for (const char* kind : {"fifo", "directory"}) {
    SCOPED_TRACE(kind);
    // The assertion macro holds an if of its own but is guarded, so the else below still belongs
    // to this one.
    if (kind == std::string("fifo"))
      ASSERT_EQ(::mkfifo("KESTRAVO.DAT", 0600), 0);
    else
      dir.write("KESTRAVO.DAT/inside", "x");
    // Asked directly, because the run below goes ahead in spite of the problem and reports it
    // through the console in a shorter form.
    EXPECT_EQ(kestravo::settings_file_problem(), "KESTRAVO.DAT is not a regular file; it is left as it is");
    EXPECT_EQ(run("", {"E=99"}), kLast0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console->settings_not_saved, "KESTRAVO.DAT is not a regular file");
    expect_host_untouched();
    // The directory isn't empty, so a plain remove would throw. The name must be free for the next
    // kind and for the checks after the loop.
    fs::remove_all("KESTRAVO.DAT");
  }
  // Checked before the next run, which may create the file. With nothing under the name there is
  // no problem to report.
  EXPECT_EQ(kestravo::settings_file_problem(), "");
  run("", {});
  EXPECT_EQ(console->settings_not_saved, "");
}

// A signal noted while start-up worked is why the run ends, not what failed
// after it: no error line, and 128 + n. In a child process, since the note
// of a signal lasts as long as the process.
TEST_F(HostFiles, ASignalDuringStartUpEndsTheRunWithoutAnErrorLine) {
  fs::remove("CONFIG.DAT");
  // Without a signal this fifo ends the run with status 1 and an error line, as in config_fifo, so
  // the status expected below shows that the signal takes precedence.
  ASSERT_EQ(::mkfifo("CONFIG.DAT", 0600), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The handlers must be in place before the signal is raised, or its default action would kill
    // the child and WIFEXITED would be false.
    platform::install_signal_handlers(false);
    ::raise(SIGTERM);
    TestConsole quiet;
    // The child then leaves through _exit, which runs no destructors, so the scratch directory
    // stays with the parent. A fatal line or a recorded delay turns its status into 1.
    const int exit_status = testing_support::run_with_keys(quiet, {});
    ::_exit(quiet.fatal_message.empty() && quiet.delay.waits.empty() ? exit_status : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // SIGTERM is 15, so the child must exit by itself with 143.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
}

}  // namespace
