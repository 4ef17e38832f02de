// SPDX-License-Identifier: MIT
// The host as the built program finds it: --dir, a host it may read but not
// write, files in the way that are no regular files, and many setups at
// once. The host's files are byte-identical after every case.
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::session_environment;
using testing_support::ScratchDir;

// Expected where the arguments pick neither a log nor an entry. The cases whose directory is named
// LOG=1 or a/E=3 expect it too, which shows that the name was not read as an option.
const std::string kFirstEntry = "Analysis of NETDAT0.LOG entry number 1:";

// A host of three entries in log 0 laid out in `sub` of the scratch
// directory ("" for the scratch directory itself).
void write_host_in(const ScratchDir& dir, const std::string& sub) {
  // An empty `sub` must give an empty prefix: "host" makes "host/CONFIG.DAT", but "" with the
  // slash added would make "/CONFIG.DAT".
  const std::string at = sub.empty() ? "" : sub + "/";
  dir.write(at + "CONFIG.DAT", testing_support::config_dat("logs/", "data/"));
  // The 32 here and the "logs/" above come back in the settings file that the tests expect after
  // setup, "\nlogs/\n32\n"; change them together.
  dir.write(at + "data/STATUS.DAT", testing_support::status_dat(32));
  // The count matters to ReadOnlyHost: its runs ask for E=9 and are expected to show number 3, the
  // last one here.
  dir.write(at + "logs/NETDAT0.LOG", testing_support::numbered_log(3));
  dir.write(at + "logs/NETDAT1.LOG", testing_support::numbered_log(2));
}

// The first row of each page of a transcript.
std::vector<std::string> headings(const std::string& transcript) {
  std::vector<std::string> first_rows;
  // Starts true because no form feed comes before the first page.
  bool page_start = true;
  std::size_t start = 0;
  while (start < transcript.size()) {
    std::size_t end = transcript.find('\n', start);
    // A last line without a newline ends at the end of the text; `start` then passes the size and
    // the loop stops.
    if (end == std::string::npos) end = transcript.size();
    const std::string line = transcript.substr(start, end - start);
    if (page_start) first_rows.push_back(line);
    // Only a line that is nothing but a form feed ends a page, and the line after it is the next
    // heading: "A\nb\n\f\nC\n" gives A and C. A form feed with text on its line does not count.
    page_start = line == "\f";
    start = end + 1;
  }
  return first_rows;
}

// The exit code means something only after a normal exit, so a run killed by a signal matches no
// code.
bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

struct DirCase {
  // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  std::string host;                // where the host lies below the scratch directory
  std::vector<std::string> args;   // "@" stands for the scratch directory's path
  std::string heading;             // of the entry shown
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's bytes.
void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class DirOption : public ::testing::TestWithParam<DirCase> {};

TEST_P(DirOption, RunsOnTheHostThereAsIfStartedThere) {
  const DirCase& c = GetParam();
  ScratchDir dir;
  write_host_in(dir, c.host);
  std::vector<std::string> args;
  for (std::string a : c.args) {
    // The path is known only once the test has made its directory, so the table holds "@" and a
    // copy of each argument is filled in here. Only the first "@" of an argument is replaced.
    if (const std::size_t at = a.find('@'); at != std::string::npos) a.replace(at, 1, dir.path());
    args.push_back(a);
  }
  const auto before = dir.snapshot();
  const e2e::PipedRun run = e2e::run_piped(args, session_environment(), "");
  EXPECT_TRUE(exited_with(run.status, 0)) << run.status << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> pages = headings(run.out);
  // Has to stop the test, as front() on an empty vector is undefined.
  ASSERT_GE(pages.size(), 2u) << run.out;
  EXPECT_EQ(pages.front(), c.heading);
  // Setup wrote its settings beside the host's CONFIG.DAT, and nothing else.
  auto after = dir.snapshot();
  // Indexing adds an empty entry if the file is missing, so that shows up as a failed comparison.
  // The entry is then erased, and what remains must equal the snapshot from before the run.
  EXPECT_EQ(after[c.host + "/KESTRAVO.DAT"], "\nlogs/\n32\n");
  after.erase(c.host + "/KESTRAVO.DAT");
  EXPECT_EQ(after, before);
}

// In among_the_hosts_options the first L=1 is the option that picks log 1 and the second is the
// value of --dir. In the_last_one_counts "nowhere" does not exist, so the run can succeed only if
// the earlier --dir is never entered.
INSTANTIATE_TEST_SUITE_P(
    Dirs, DirOption,
    ::testing::Values(
        DirCase{"relative", "host", {"--dir", "host"}, kFirstEntry},
        DirCase{"relative_with_equals", "host", {"--dir=host"}, kFirstEntry},
        DirCase{"absolute", "bbs/logs", {"--dir", "@/bbs/logs"}, kFirstEntry},
        DirCase{"absolute_with_equals", "bbs/logs", {"--dir=@/bbs/logs"}, kFirstEntry},
        DirCase{"name_holding_a_log_option", "LOG=1", {"--dir", "LOG=1"}, kFirstEntry},
        DirCase{"name_holding_an_entry_option", "a/E=3", {"--dir=a/E=3"}, kFirstEntry},
        DirCase{"among_the_hosts_options",
                "L=1",
                {"L=1", "--dir", "L=1", "E=2"},
                "Analysis of NETDAT1.LOG entry number 2:"},
        DirCase{"the_last_one_counts", "host", {"--dir", "nowhere", "--dir=host"}, kFirstEntry}),
    [](const auto& info) { return std::string(info.param.name); });

// `make` is a plain function pointer, so its lambdas can capture nothing. It runs after the host
// is laid out and before the snapshot, and so what it makes must still be there afterwards.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  void (*make)();  // what lies in the scratch directory besides a host
  // 1 where something on the disk is in the way, 2 where the command line itself is wrong.
  int status;
  std::string error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedBeforeTheTerminal : public ::testing::TestWithParam<RefusedCase> {};

// On a terminal: one line on standard error, and not a byte to the
// terminal nor a change of its settings; nothing replaced.
TEST_P(RefusedBeforeTheTerminal, SaysWhyOnStandardErrorAlone) {
  const RefusedCase& c = GetParam();
  ScratchDir dir;
  write_host_in(dir, "");
  c.make();
  const auto before = dir.snapshot();
  e2e::PtySession s(c.args, session_environment());
  const std::optional<int> status = s.wait_exit();
  // The optional is dereferenced below, so a program that has not ended must stop the test here.
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(exited_with(*status, c.status)) << *status;
  EXPECT_EQ(s.error_output(), c.error);
  EXPECT_EQ(s.output(), "");
  EXPECT_TRUE(e2e::same_settings(s.settings(), s.initial_settings()));
  EXPECT_EQ(dir.snapshot(), before);
}

// A plain open of a FIFO for reading waits for a writer, and none ever comes here; a program that
// did so would hang instead of giving its message. The last case expects the name as it stands on
// the disk, in lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBeforeTheTerminal,
    ::testing::Values(
        RefusedCase{"missing_directory", {"--dir", "nowhere"}, [] {}, 1,
                    "kestravo: cannot enter the directory nowhere: No such file or directory\n"},
        RefusedCase{"a_file_as_directory", {"--dir=CONFIG.DAT"}, [] {}, 1,
                    "kestravo: cannot enter the directory CONFIG.DAT: Not a directory\n"},
        RefusedCase{"directory_without_its_value", {"E=2", "--dir"}, [] {}, 2,
                    "kestravo: option --dir needs a value; kestravo --help shows the usage\n"},
        RefusedCase{"settings_file_a_fifo", {}, [] { ::mkfifo("KESTRAVO.DAT", 0600); }, 1,
                    "kestravo: KESTRAVO.DAT is not a regular file; it is left as it is\n"},
        RefusedCase{"settings_file_a_fifo_with_setup", {"C"}, [] { ::mkfifo("KESTRAVO.DAT", 0600); }, 1,
                    "kestravo: KESTRAVO.DAT is not a regular file; it is left as it is\n"},
        RefusedCase{"settings_file_a_directory_in_another_case",
                    {"/c"},
                    [] { fs::create_directories("kestravo.dat/inside"); },
                    1,
                    "kestravo: kestravo.dat is not a regular file; it is left as it is\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FifoCase {
  const char* name;
  const char* place;
  std::string error;
};

void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

class AFifoInAHostFilesPlace : public ::testing::TestWithParam<FifoCase> {};

// The FIFO takes the place of one file the program has to read. Nobody writes to it, so a blocking
// open would never return and the expected error would not appear.
TEST_P(AFifoInAHostFilesPlace, IsThatFilesErrorAtOnce) {
  const FifoCase& c = GetParam();
  ScratchDir dir;
  write_host_in(dir, "");
  // mkfifo fails on a name that exists, so the regular file has to go first.
  fs::remove(c.place);
  ASSERT_EQ(::mkfifo(c.place, 0600), 0);
  const auto before = dir.snapshot();
  const e2e::PipedRun run = e2e::run_piped({}, session_environment(), "");
  EXPECT_TRUE(exited_with(run.status, 1)) << run.status;
  EXPECT_EQ(run.err, c.error);
  auto after = dir.snapshot();
  // Only the log's error holds "(2)". For the other two files the snapshots must match whole, so
  // the run has to fail before any settings are written.
  if (c.error.find("(2)") != std::string::npos) after.erase("KESTRAVO.DAT");  // setup got that far
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Places, AFifoInAHostFilesPlace,
    ::testing::Values(FifoCase{"config", "CONFIG.DAT", "ERROR (3): Cannot open CONFIG.DAT: not a regular file\n"},
                      FifoCase{"status", "data/STATUS.DAT",
                               "ERROR (4): Cannot open data/STATUS.DAT: not a regular file\n"},
                      FifoCase{"log", "logs/NETDAT0.LOG",
                               "ERROR (2): Cannot open logs/NETDAT0.LOG: not a regular file\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tests of what a user may not do run the program as `nobody` when they
// run as root (root may do anything), else as the user itself. The name
// of that user, or "" when root can't become nobody, or nobody could not
// reach `dir` and the program.
std::string unprivileged_user(const std::string& dir) {
  if (::geteuid() != 0) return "self";
  // Giving up root cannot be undone, so a child tries it and the test process keeps its rights.
  const pid_t probe = ::fork();
  if (probe == 0) {
    // The groups and the group id go first: once the user id is dropped, the process may no longer
    // change them. access() judges by the real ids, which these calls change too when root makes
    // them.
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && ::access(dir.c_str(), X_OK) == 0 && ::access(KESTRAVO_BINARY, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(probe, &status, 0);
  return exited_with(status, 0) ? "nobody" : "";
}

// Meant for the child that becomes the program, not for the test process. It does nothing unless
// root runs the tests. A failed drop leaves with 125, a status no test here expects, so the
// program never runs as root by mistake.
void become_unprivileged() {
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
    ::_exit(125);
}

// Lets others than root reach the scratch directory (made for its owner only).
void open_to_others(const ScratchDir& dir) {
  // Adds to the owner's rights rather than replacing them, and gives others no right to write.
  fs::permissions(dir.path(), fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec,
                  fs::perm_options::add);
}

TEST(RefusedBeforeTheTerminalUnprivileged, ADirectoryThatCannotBeEntered) {
  ScratchDir dir;
  open_to_others(dir);
  const std::string user = unprivileged_user(dir.path());
  if (user.empty()) GTEST_SKIP() << "runs as root and cannot run the program as nobody here";
  fs::create_directory("locked");
  // With no bits at all even the owner is refused, so the case also holds when the tests run as an
  // ordinary user.
  fs::permissions("locked", fs::perms::none);
  const e2e::PipedRun run =
      e2e::run_piped({"--dir", "locked"}, session_environment(), "", become_unprivileged);
  // Given back before the checks, so that the directory can be listed and removed again whatever
  // they find.
  fs::permissions("locked", fs::perms::owner_all);
  SCOPED_TRACE("as " + user);
  EXPECT_TRUE(exited_with(run.status, 1)) << run.status;
  EXPECT_EQ(run.err, "kestravo: cannot enter the directory locked: Permission denied\n");
  EXPECT_EQ(run.out, "");
}

struct ReadOnlyCase {
  const char* name;
  const char* settings;  // a KESTRAVO.DAT there before, or nullptr
  std::vector<std::string> args;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyHost : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyHost, IsViewedWithTheSettingsJustRead) {
  const ReadOnlyCase& c = GetParam();
  ScratchDir dir;
  write_host_in(dir, "host");
  // The old settings name a directory whose log has five entries. With E=9 a run that still
  // followed them would end on entry 5, while logs/ ends on entry 3, so the heading tells which
  // settings were used.
  if (c.settings) {
    dir.write("host/KESTRAVO.DAT", c.settings);
    dir.write("host/old/NETDAT0.LOG", testing_support::numbered_log(5));
  }
  open_to_others(dir);
  const std::string user = unprivileged_user(dir.path() + "/host");
  if (user.empty()) GTEST_SKIP() << "runs as root and cannot run the program as nobody here";
  // Taken from the directory, not from the files in it: what must fail is creating a new file
  // there. The owner loses the right too, for runs as the user itself. All writes to the host have
  // to come before this.
  fs::permissions("host", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto before = dir.snapshot();
  const e2e::PipedRun run = e2e::run_piped(c.args, session_environment(), "", become_unprivileged);
  // Restored ahead of the assertions, since ASSERT_GE may leave the test early.
  fs::permissions("host", fs::perms::owner_write, fs::perm_options::add);
  SCOPED_TRACE("as " + user);
  EXPECT_TRUE(exited_with(run.status, 0)) << run.status << run.err;
  const std::vector<std::string> pages = headings(run.out);
  ASSERT_GE(pages.size(), 2u) << run.out;
  EXPECT_EQ(pages.front(), "Analysis of NETDAT0.LOG entry number 3:");  // the host's logs/, not old/
  EXPECT_EQ(run.err,
            "kestravo: the settings were not saved, only used for this run: cannot create a new "
            "file beside KESTRAVO.DAT: Permission denied\n");
  EXPECT_EQ(dir.snapshot(), before);  // nothing written, nothing left behind
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ReadOnlyHost,
    ::testing::Values(ReadOnlyCase{"first_run", nullptr, {"--dir", "host", "E=9"}},
                      ReadOnlyCase{"setup_asked_over_old_settings", "\nold/\n40\n",
                                   {"--dir=host", "/C", "E=9"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlantedCase {
  const char* name;
  // The name given to a link that leads to CONFIG.DAT; a write through it would change that file,
  // which the snapshots would show.
  const char* planted;
  bool hard;
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedLink : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedLink, IsNeverWrittenThrough) {
  const PlantedCase& c = GetParam();
  ScratchDir dir;
  write_host_in(dir, "");
  if (c.hard)
    fs::create_hard_link("CONFIG.DAT", c.planted);
  else
    fs::create_symlink("CONFIG.DAT", c.planted);
  auto before = dir.snapshot();
  const e2e::PipedRun run = e2e::run_piped({"C"}, session_environment(), "");
  EXPECT_TRUE(exited_with(run.status, 0)) << run.status << run.err;
  // Checked before the link count, which follows a symbolic link and so would tell of its target.
  EXPECT_FALSE(fs::is_symlink("KESTRAVO.DAT"));
  // A count of 2 would mean that the settings still share one file with CONFIG.DAT.
  EXPECT_EQ(fs::hard_link_count("KESTRAVO.DAT"), 1u);
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nlogs/\n32\n");
  auto after = dir.snapshot();
  after.erase("KESTRAVO.DAT");
  // Only the settings_ cases have this name beforehand; for the others the erase does nothing.
  before.erase("KESTRAVO.DAT");
  EXPECT_EQ(after, before);  // CONFIG.DAT and a link at the old name as they were
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLink,
                         ::testing::Values(PlantedCase{"old_aside_name_symlink", "KESTRAVO.DAT.new", false},
                                           PlantedCase{"old_aside_name_hard_link", "KESTRAVO.DAT.new", true},
                                           PlantedCase{"settings_symlink", "KESTRAVO.DAT", false},
                                           PlantedCase{"settings_hard_link", "KESTRAVO.DAT", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts the setups without waiting for any, so that they overlap in one directory, then collects
// them all under a single deadline.
TEST(ConcurrentSetups, EachEndsWithOneWholeSettingsFileAndNoLeftover) {
  ScratchDir dir;
  write_host_in(dir, "");
  const auto before = dir.snapshot();
  std::vector<std::string> env_text = session_environment();
  std::vector<char*> env;
  // These pointers lead into the strings of `env_text`, which must stay alive and unchanged until
  // the last spawn.
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string program = KESTRAVO_BINARY;
  std::string setup = "C";
  char* argv[] = {program.data(), setup.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  constexpr int kRuns = 20;
  std::vector<pid_t> runs;
  for (int i = 0; i < kRuns; ++i) {
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so 0 is success.
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
    runs.push_back(pid);
  }
  posix_spawn_file_actions_destroy(&actions);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kPatienceMs);
  std::map<pid_t, int> statuses;
  while (statuses.size() < runs.size() && std::chrono::steady_clock::now() < deadline) {
    for (pid_t pid : runs) {
      int status = 0;
      // A process can be reaped only once, so those already recorded are skipped. With WNOHANG the
      // call returns 0 for one still running, and the loop moves on.
      if (!statuses.count(pid) && ::waitpid(pid, &status, WNOHANG) == pid) statuses[pid] = status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Whatever is still running is killed and reaped before the assertion below can leave the test,
  // so no run outlives the scratch directory. The killed ones stay out of `statuses`, which is how
  // the assertion notices them.
  for (pid_t pid : runs) {
    if (statuses.count(pid)) continue;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_EQ(statuses.size(), runs.size()) << "runs still going at the deadline";
  for (const auto& [pid, status] : statuses) EXPECT_TRUE(exited_with(status, 0)) << status;
  auto after = dir.snapshot();
  EXPECT_EQ(after["KESTRAVO.DAT"], "\nlogs/\n32\n");
  after.erase("KESTRAVO.DAT");
  EXPECT_EQ(after, before);  // and no new file of any name left behind
}

}  // namespace
