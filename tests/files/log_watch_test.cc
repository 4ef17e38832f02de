// SPDX-License-Identifier: MIT
// Watching an open log and its name: what a check reports after each way
// the host (or anyone) can change them, and when the watch asks to be
// checked.
#include "files/log_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::LogCheck;
using platform::LogWatch;
using platform::OpenFileChange;
using platform::PathState;
using testing_support::ScratchDir;

// The tests build a WatchedLog, a five-byte log with a descriptor and a LogWatch over both, change
// the file or its name with plain file calls, and look at what check() returns. Growth is judged
// against the state the watch recorded last, so the order of changes, checks and follow() or
// retarget() calls decides the expected values. Tests of waking poll wake_fd() beside due() and
// due_in_ms(), and sleep past kSettleMs first where a notice has to count at once. Without
// notifications those parts are skipped.
void append(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::app) << bytes;
}

// Sets the modification time a second later than it was, so a rewrite of
// the same size is seen however coarse the file system's clock is.
void touch_later(const std::string& name) {
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  // Only the modification time moves; the access time is written back as stat gave it.
  times[1].tv_sec += 1;
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

// A log "=one\n" under `name` in a fresh directory, open and watched.
struct WatchedLog {
  // The file must exist before the open, and the watch is made last, so its starting state is 5
  // bytes under this name. The directory is a member, so it is there before this body runs.
  explicit WatchedLog(const std::string& name = "NETDAT0.LOG") {
    dir.write(name, "=one\n");
    fd = ::open(name.c_str(), O_RDONLY);
    watch = std::make_unique<LogWatch>(name, fd);
  }
  ~WatchedLog() { ::close(fd); }
  ScratchDir dir;
  int fd = -1;
  std::unique_ptr<LogWatch> watch;
};

struct WatchCase {
  const char* name;
  std::function<void()> change;  // done in a directory holding NETDAT0.LOG = "=one\n"
  // What became of the file behind the descriptor, whatever its name leads to by then.
  OpenFileChange open;
  PathState path;
  // Bytes in the open file, not in a file that took over its name.
  std::int64_t size;
};

// GoogleTest finds this by argument lookup and prints the name for a failed case instead of the
// bytes of the struct.
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class LogWatchCheck : public ::testing::TestWithParam<WatchCase> {};

TEST_P(LogWatchCheck, ReportsWhatBecameOfTheFileAndItsName) {
  const WatchCase& c = GetParam();
  WatchedLog log;
  ASSERT_GE(log.fd, 0);
  c.change();
  const LogCheck seen = log.watch->check();
  EXPECT_EQ(seen.open, c.open);
  EXPECT_EQ(seen.path, c.path);
  EXPECT_EQ(seen.size, c.size);
  // Either half is enough: a rename alone counts as a change though the open file is the same.
  EXPECT_EQ(seen.changed(), c.open != OpenFileChange::kSame || c.path != PathState::kSameFile);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LogWatchCheck,
    ::testing::Values(
        WatchCase{"nothing", [] {}, OpenFileChange::kSame, PathState::kSameFile, 5},
        WatchCase{"an append", [] { append("NETDAT0.LOG", "=two\n"); }, OpenFileChange::kGrew,
                  PathState::kSameFile, 10},
        WatchCase{"a cut", [] { fs::resize_file("NETDAT0.LOG", 2); }, OpenFileChange::kShrunk,
                  PathState::kSameFile, 2},
        WatchCase{"a rewrite of the same size in place",
                  [] {
                    // Opening for both reading and writing keeps the file and its length; the five
                    // new bytes then cover the five old ones.
                    std::fstream f("NETDAT0.LOG", std::ios::binary | std::ios::in | std::ios::out);
                    f << "=two\n";
                    // The close writes out the buffer. Left to the destructor, that write would
                    // come after touch_later and set the modification time back to the present.
                    f.close();
                    touch_later("NETDAT0.LOG");
                  },
                  OpenFileChange::kTouched, PathState::kSameFile, 5},
        WatchCase{"renamed away", [] { fs::rename("NETDAT0.LOG", "NETDAT1.LOG"); },
                  OpenFileChange::kSame, PathState::kAbsent, 5},
        WatchCase{"removed", [] { fs::remove("NETDAT0.LOG"); }, OpenFileChange::kSame,
                  PathState::kAbsent, 5},
        WatchCase{"rotated: renamed, appended to, and a new file under the name",
                  [] {
                    // The rename comes first, so "=late\n" reaches the file still open, now 5 + 6
                    // = 11 bytes, and the last append creates a separate file under the old name.
                    fs::rename("NETDAT0.LOG", "NETDAT1.LOG");
                    append("NETDAT1.LOG", "=late\n");
                    append("NETDAT0.LOG", "=new\n");
                  },
                  OpenFileChange::kGrew, PathState::kOtherFile, 11},
        WatchCase{"a new file in another case",
                  [] {
                    fs::rename("NETDAT0.LOG", "NETDAT1.LOG");
                    // The name differs only in case, yet the check is expected to find this file
                    // under the watched name.
                    append("netdat0.log", "=new\n");
                  },
                  OpenFileChange::kSame, PathState::kOtherFile, 5},
        WatchCase{"a directory in its place",
                  [] {
                    fs::remove("NETDAT0.LOG");
                    // Something that is not a regular file counts as no log at all, so the state
                    // is kAbsent and not kOtherFile.
                    fs::create_directory("NETDAT0.LOG");
                  },
                  OpenFileChange::kSame, PathState::kAbsent, 5},
        WatchCase{"a FIFO in its place",
                  [] {
                    fs::remove("NETDAT0.LOG");
                    ASSERT_EQ(::mkfifo("NETDAT0.LOG", 0600), 0);
                  },
                  OpenFileChange::kSame, PathState::kAbsent, 5}));

TEST(LogWatch, ReportsEachChangeOnceAndFollowsTheFileThatReplacedTheLog) {
  WatchedLog log;
  LogWatch& watch = *log.watch;
  append("NETDAT0.LOG", "=two\n");
  EXPECT_EQ(watch.check().open, OpenFileChange::kGrew);
  // The check before took 10 bytes as the new state, so the same growth is not reported twice.
  EXPECT_FALSE(watch.check().changed());

  fs::rename("NETDAT0.LOG", "NETDAT1.LOG");
  log.dir.write("NETDAT0.LOG", "=three\n");
  // The name leads elsewhere until the caller takes the new file.
  EXPECT_EQ(watch.check().path, PathState::kOtherFile);
  EXPECT_EQ(watch.check().path, PathState::kOtherFile);
  const int new_fd = ::open("NETDAT0.LOG", O_RDONLY);
  // The new file's 7 bytes become the state to compare with, so the next check sees neither growth
  // nor another file. The descriptor stays the test's to close.
  watch.follow(new_fd);
  LogCheck after = watch.check();
  EXPECT_FALSE(after.changed());
  EXPECT_EQ(after.size, 7);
  append("NETDAT0.LOG", "=four\n");
  EXPECT_EQ(watch.check().open, OpenFileChange::kGrew);
  ::close(new_fd);
}

bool readable_within(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A timeout of 0 only looks. A timeout, an error and a descriptor of -1, which poll ignores, all
  // give false.
  return ::poll(&p, 1, ms) > 0;
}

TEST(LogWatch, AnAppendMakesTheWakeDescriptorReadableAndTheCheckDue) {
  WatchedLog log;
  LogWatch& watch = *log.watch;
  if (!watch.notifying()) GTEST_SKIP() << "no inotify here";
  std::this_thread::sleep_for(std::chrono::milliseconds(LogWatch::kSettleMs + 10));
  ASSERT_GE(watch.wake_fd(), 0);
  EXPECT_FALSE(readable_within(watch.wake_fd(), 0));
  EXPECT_FALSE(watch.due());
  EXPECT_GT(watch.due_in_ms(), 0);
  EXPECT_LE(watch.due_in_ms(), LogWatch::kPeriodMs);

  append("NETDAT0.LOG", "=two\n");
  EXPECT_TRUE(readable_within(watch.wake_fd(), 1000));
  EXPECT_TRUE(watch.due());
  EXPECT_EQ(watch.check().open, OpenFileChange::kGrew);
  // The notifications were taken with the check.
  EXPECT_FALSE(watch.due());
  EXPECT_FALSE(readable_within(watch.wake_fd(), 0));
}

TEST(LogWatch, ANotificationRightAfterACheckIsTakenOnceTheWatchHasSettled) {
  WatchedLog log;
  LogWatch& watch = *log.watch;
  if (!watch.notifying()) GTEST_SKIP() << "no inotify here";
  // This check starts the settling time anew, so the append that follows falls inside it.
  watch.check();
  append("NETDAT0.LOG", "=two\n");
  ASSERT_TRUE(readable_within(watch.wake_fd(), 1000));
  // Too soon: the notice is taken, and nothing to wait on but the time.
  EXPECT_FALSE(watch.due());
  EXPECT_EQ(watch.wake_fd(), -1);
  EXPECT_LE(watch.due_in_ms(), LogWatch::kSettleMs);
  // The remaining time is asked for again here, and the few extra milliseconds keep the sleep from
  // ending on the very edge.
  std::this_thread::sleep_for(std::chrono::milliseconds(watch.due_in_ms() + 5));
  EXPECT_TRUE(watch.due());
  EXPECT_EQ(watch.check().open, OpenFileChange::kGrew);
  EXPECT_GE(watch.wake_fd(), 0);
}

TEST(LogWatch, ANewFileUnderTheNameWakesTheWatchThroughItsDirectory) {
  WatchedLog log("logs/NETDAT0.LOG");
  LogWatch& watch = *log.watch;
  if (!watch.notifying()) GTEST_SKIP() << "no inotify here";
  std::this_thread::sleep_for(std::chrono::milliseconds(LogWatch::kSettleMs + 10));
  fs::rename("logs/NETDAT0.LOG", "logs/NETDAT1.LOG");
  EXPECT_TRUE(readable_within(watch.wake_fd(), 1000));
  EXPECT_EQ(watch.check().path, PathState::kAbsent);
  std::this_thread::sleep_for(std::chrono::milliseconds(LogWatch::kSettleMs + 10));
  // The watched file is NETDAT1.LOG by now, so a write to this new one can be noticed only through
  // the directory.
  log.dir.write("logs/NETDAT0.LOG", "=two\n");
  EXPECT_TRUE(readable_within(watch.wake_fd(), 1000));
  EXPECT_EQ(watch.check().path, PathState::kOtherFile);
}

// The watch moved to another log of the run (S): the old file and its
// directory wake it no more, what they reported before is not taken for the
// new file, and the new file is watched from its size then.
class LogWatchRetarget : public ::testing::TestWithParam<const char*> {};

TEST_P(LogWatchRetarget, WatchesTheNewLogAloneFromItsSizeThen) {
  const std::string name = GetParam();
  // Retargeting to the name already watched is a case of its own: the pending append then belongs
  // to the new target too.
  const bool same = name == "NETDAT0.LOG";
  WatchedLog log;
  LogWatch& watch = *log.watch;
  if (!same) log.dir.write(name, "=other log\n");
  append("NETDAT0.LOG", "=two\n");  // reported to the old watches, not yet taken
  const int new_fd = ::open(name.c_str(), O_RDONLY);
  ASSERT_GE(new_fd, 0);
  watch.retarget(name, new_fd);
  EXPECT_EQ(watch.path(), name);
  // With the settling time over, a due() of false means the old notice was dropped, not merely
  // held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(LogWatch::kSettleMs + 10));
  if (watch.notifying()) {
    EXPECT_FALSE(watch.due());
    ASSERT_GE(watch.wake_fd(), 0);
    EXPECT_FALSE(readable_within(watch.wake_fd(), 0));
  }
  LogCheck seen = watch.check();
  EXPECT_FALSE(seen.changed());
  // The same log has 5 + 5 = 10 bytes, the append included; "=other log\n" has 11.
  EXPECT_EQ(seen.size, same ? 10 : 11);

  if (!same) {
    // The old file's writes; then its rotation, which only the directory
    // watch of a log beside it sees.
    append("NETDAT0.LOG", "=three\n");
    if (watch.notifying()) {
      // The full 200 ms are waited out, so a notice that arrives late would still fail the test.
      EXPECT_FALSE(readable_within(watch.wake_fd(), 200));
      EXPECT_FALSE(watch.due());
    }
    fs::rename("NETDAT0.LOG", "NETDAT9.LOG");
    log.dir.write("NETDAT0.LOG", "=new\n");
    // A log in the same directory shares its directory watch with the old one and may be woken by
    // this rotation, so silence is asked only of a target elsewhere.
    if (watch.notifying() && name.find('/') != std::string::npos) {
      EXPECT_FALSE(readable_within(watch.wake_fd(), 200));
    }
    // Woken or not, the check finds the new log and its name as they were.
    EXPECT_FALSE(watch.check().changed());
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(LogWatch::kSettleMs + 10));
  append(name, "=more\n");
  if (watch.notifying()) {
    EXPECT_TRUE(readable_within(watch.wake_fd(), 1000));
    EXPECT_TRUE(watch.due());
  }
  seen = watch.check();
  EXPECT_EQ(seen.open, OpenFileChange::kGrew);
  EXPECT_EQ(seen.path, PathState::kSameFile);
  // "=more\n" adds 6 bytes to the 10 or 11 recorded at the retarget.
  EXPECT_EQ(seen.size, same ? 16 : 17);
  ::close(new_fd);
}

// A log beside the old one, one in another directory, and the old name itself.
INSTANTIATE_TEST_SUITE_P(Targets, LogWatchRetarget,
                         ::testing::Values("NETDAT1.LOG", "other/NETDAT1.LOG", "NETDAT0.LOG"));

TEST(LogWatch, WithoutANotificationTheCheckIsDueOnceThePeriodIsOver) {
  WatchedLog log;
  LogWatch& watch = *log.watch;
  // No skip is needed here, since the passing of the period makes a check due with or without
  // notifications.
  std::this_thread::sleep_for(std::chrono::milliseconds(LogWatch::kPeriodMs + 20));
  EXPECT_TRUE(watch.due());
  EXPECT_EQ(watch.due_in_ms(), 0);
  watch.check();
  EXPECT_FALSE(watch.due());
}

}  // namespace
