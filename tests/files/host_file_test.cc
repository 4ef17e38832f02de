// SPDX-License-Identifier: MIT
// Finding a host's file in any case, opening only regular files without
// waiting, and replacing a file whole through a new one of its own.
#include "files/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::OpenError;
using testing_support::ScratchDir;

// Checks the file access against a real file system: finding a name in any case, opening only
// regular files, and replacing a file through a new one that is renamed into place. Each test
// works in its own ScratchDir with relative names, so that directory has to exist before anything
// is created or looked up. The first two groups run from tables of cases. The replacement tests
// also look at every name left behind, and WatchedCalls records or fails single system calls to
// check their order.
struct FindCase {
  const char* name;
  std::vector<std::string> files;  // made in the directory, in this order
  std::string asked;
  std::string found;
};

// GoogleTest uses this to print a parameter. Without it, a struct it can't print is shown as raw
// bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindInAnyCase : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindInAnyCase, TakesTheExactNameElseTheOneMatchIgnoringCase) {
  const FindCase& c = GetParam();
  ScratchDir dir;
  for (const std::string& f : c.files) dir.write(f, f);
  // When nothing matches, the name asked for comes back unchanged, so the caller can still open or
  // report it.
  EXPECT_EQ(platform::find_in_any_case(c.asked), c.found);
}

// Case is ignored only in the last part of the path: LOGS does not stand in for logs. The whole
// name has to match, so CONFIG.DATA is no match for CONFIG.DAT, and neither is a name with a zero
// for the O. Of several matches, CONFIG.dat wins with the most upper-case letters. The case names
// become test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, FindInAnyCase,
    ::testing::Values(
        FindCase{"exact", {"CONFIG.DAT"}, "CONFIG.DAT", "CONFIG.DAT"},
        FindCase{"lower_case", {"config.dat"}, "CONFIG.DAT", "config.dat"},
        FindCase{"mixed_case", {"Config.Dat"}, "CONFIG.DAT", "Config.Dat"},
        FindCase{"exact_wins_over_others", {"config.dat", "CONFIG.DAT", "Config.dat"}, "CONFIG.DAT",
                 "CONFIG.DAT"},
        FindCase{"several_the_most_upper_case", {"config.dat", "CONFIG.dat", "Config.dat"},
                 "CONFIG.DAT", "CONFIG.dat"},
        FindCase{"in_a_directory", {"logs/netdat0.log"}, "logs/NETDAT0.LOG", "logs/netdat0.log"},
        FindCase{"directory_part_is_not_folded", {"LOGS/netdat0.log"}, "logs/NETDAT0.LOG",
                 "logs/NETDAT0.LOG"},
        FindCase{"none", {"CONFIG.BAK", "CONFIG.DATA"}, "CONFIG.DAT", "CONFIG.DAT"},
        FindCase{"no_directory", {}, "nowhere/CONFIG.DAT", "nowhere/CONFIG.DAT"},
        FindCase{"other_letters_stay", {"c0nfig.dat"}, "CONFIG.DAT", "CONFIG.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindInAnyCaseLinks, ADanglingLinkOfTheExactNameStillWins) {
  ScratchDir dir;
  dir.write("config.dat", "");
  // The target is never made. A check that follows links would call the exact name missing and
  // take config.dat instead.
  fs::create_symlink("absent", "CONFIG.DAT");
  EXPECT_EQ(platform::find_in_any_case("CONFIG.DAT"), "CONFIG.DAT");
}

void write_entry(const char* path) {
  std::FILE* f = std::fopen(path, "w");
  // The first byte is the one the open test reads back.
  std::fputs("=x\n", f);
  std::fclose(f);
}

struct OpenCase {
  const char* name;
  void (*make)();  // puts something at "logs/NETDAT0.LOG"
  OpenError error;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenHostFile : public ::testing::TestWithParam<OpenCase> {};

// A plain open of a fifo for reading waits until something opens it for writing, and nothing here
// does. If the open waited, this test would hang and not fail.
TEST_P(OpenHostFile, OpensOnlyRegularFilesAndNeverWaits) {
  ScratchDir dir;
  fs::create_directory("logs");
  GetParam().make();
  const platform::HostFile file = platform::open_host_file("logs/NETDAT0.LOG");
  EXPECT_EQ(file.error, GetParam().error);
  // A descriptor comes back exactly when there is no error, so a caller may test either of the
  // two.
  EXPECT_EQ(file.fd >= 0, GetParam().error == OpenError::kNone);
  if (file.fd >= 0) {
    char byte = 0;
    EXPECT_EQ(::read(file.fd, &byte, 1), 1);  // blocking mode again, and readable
    EXPECT_EQ(byte, '=');
    ::close(file.fd);
  }
}

// Links are followed, and what counts is the kind of file at their end: a link to a regular file
// opens, one to a device doesn't, and one to nothing counts as missing. The fifo in another case
// shows that the kind is checked on the file found, not on the name asked for.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OpenHostFile,
    ::testing::Values(
        OpenCase{"regular", [] { write_entry("logs/NETDAT0.LOG"); }, OpenError::kNone},
        OpenCase{"link_to_a_regular_file",
                 [] {
                   write_entry("real.log");
                   // A link's target is relative to the directory that holds the link, hence the
                   // step up out of logs.
                   fs::create_symlink("../real.log", "logs/NETDAT0.LOG");
                 },
                 OpenError::kNone},
        OpenCase{"missing", [] {}, OpenError::kMissing},
        OpenCase{"dangling_link", [] { fs::create_symlink("absent", "logs/NETDAT0.LOG"); },
                 OpenError::kMissing},
        OpenCase{"fifo", [] { ASSERT_EQ(::mkfifo("logs/NETDAT0.LOG", 0600), 0); },
                 OpenError::kNotRegular},
        OpenCase{"fifo_in_another_case", [] { ASSERT_EQ(::mkfifo("logs/netdat0.log", 0600), 0); },
                 OpenError::kNotRegular},
        OpenCase{"directory", [] { fs::create_directory("logs/NETDAT0.LOG"); }, OpenError::kNotRegular},
        OpenCase{"link_to_a_device", [] { fs::create_symlink("/dev/zero", "logs/NETDAT0.LOG"); },
                 OpenError::kNotRegular}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenHostFileNames, TheFailureNamesTheFileFoundAndWhy) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo("config.dat", 0600), 0);
  // The reason is added only for something that exists but isn't a regular file, with the name as
  // found on disk. A missing file, or one that opens, gives just its name.
  EXPECT_EQ(platform::open_failure_text("CONFIG.DAT"), "config.dat: not a regular file");
  EXPECT_EQ(platform::open_failure_text("STATUS.DAT"), "STATUS.DAT");
  dir.write("NETDAT0.LOG", "=x\n");
  EXPECT_EQ(platform::open_failure_text("NETDAT0.LOG"), "NETDAT0.LOG");
}

class ReplaceFile : public ::testing::Test {
 protected:
  // Every name in the directory, so that a leftover shows.
  std::vector<std::string> names() const {
    // The snapshot also lists what is inside subdirectories, as in dir.dat/inside, and gives the
    // names in sorted order, which the expected lists follow.
    std::vector<std::string> all;
    for (const auto& [name, bytes] : dir.snapshot()) all.push_back(name);
    return all;
  }
  ScratchDir dir;
};

TEST_F(ReplaceFile, WritesTheBytesWithTheOrdinaryModeAndLeavesNothingElse) {
  std::string why;
  ASSERT_TRUE(platform::replace_file("KESTRAVO.DAT", "\nlogs/\n32\n", why)) << why;
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "\nlogs/\n32\n");
  EXPECT_EQ(names(), std::vector<std::string>{"KESTRAVO.DAT"});
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat("KESTRAVO.DAT", &st), 0);
  // With a mask of 022 this expects 0644. A new file left readable by its owner alone, at 0600,
  // would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ReplaceFile, ReplacesALinkItselfAndNeverItsTarget) {
  dir.write("CONFIG.DAT", "host configuration");
  fs::create_symlink("CONFIG.DAT", "soft.dat");
  fs::create_hard_link("CONFIG.DAT", "hard.dat");
  std::string why;
  // Writing into either name in place would change CONFIG.DAT too. The rename puts a separate file
  // under the name, so the soft link is gone and the hard link's count drops to 1.
  for (const char* name : {"soft.dat", "hard.dat"}) {
    ASSERT_TRUE(platform::replace_file(name, "new", why)) << why;
    EXPECT_FALSE(fs::is_symlink(name));
    EXPECT_EQ(fs::hard_link_count(name), 1u);
    EXPECT_EQ(dir.read(name), "new");
  }
  EXPECT_EQ(dir.read("CONFIG.DAT"), "host configuration");
  EXPECT_EQ(names(), (std::vector<std::string>{"CONFIG.DAT", "hard.dat", "soft.dat"}));
}

TEST_F(ReplaceFile, NeverReplacesWhatIsNoRegularFile) {
  ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0);
  dir.write("dir.dat/inside", "x");
  std::string why;
  EXPECT_FALSE(platform::replace_file("fifo.dat", "new", why));
  EXPECT_EQ(why, "fifo.dat is not a regular file");
  EXPECT_FALSE(platform::replace_file("dir.dat", "new", why));
  EXPECT_EQ(why, "dir.dat is not a regular file");
  EXPECT_EQ(fs::status("fifo.dat").type(), fs::file_type::fifo);
  // Nothing new may be left beside the two, and the directory must still have its content.
  EXPECT_EQ(names(), (std::vector<std::string>{"dir.dat", "dir.dat/inside", "fifo.dat"}));
}

TEST_F(ReplaceFile, AFailureSaysWhyAndLeavesNothing) {
  std::string why;
  EXPECT_FALSE(platform::replace_file("absent/KESTRAVO.DAT", "new", why));
  // The new file is made in the directory of the old one, so a missing directory already fails
  // there, and the message ends with the system's own reason.
  EXPECT_EQ(why, "cannot create a new file beside absent/KESTRAVO.DAT: No such file or directory");
  EXPECT_TRUE(names().empty());
}

// The calls replace_file makes, in order, with the new file's descriptor
// and the directory's told apart; `failing` makes that call fail with EIO.
class WatchedCalls : public platform::FileCalls {
 public:
  explicit WatchedCalls(std::string failing = "") : failing_(std::move(failing)) {}

  // Not recorded in calls. The descriptor is kept so that later calls can be named by what they
  // act on.
  int make_unique_file(std::string& name_template) override {
    file_ = FileCalls::make_unique_file(name_template);
    return file_;
  }
  int write_bytes(int fd, const std::string& bytes) override {
    // When this is the call to fail, the real write is not made and the caller sees -1 with errno
    // set, as from a failed system call.
    return note("write " + what(fd)) ? FileCalls::write_bytes(fd, bytes) : -1;
  }
  int sync(int fd) override { return note("sync " + what(fd)) ? FileCalls::sync(fd) : -1; }
  int rename_file(const std::string& from, const std::string& to) override {
    return note("rename") ? FileCalls::rename_file(from, to) : -1;
  }
  int close_file(int fd) override {
    // Its number may come again, for the directory.
    if (fd == file_) file_ = -1;
    if (fd == directory_) directory_ = -1;
    return FileCalls::close_file(fd);
  }
  int open_directory(const std::string& path) override {
    directory_ = FileCalls::open_directory(path);
    return directory_;
  }

  std::vector<std::string> calls;

 private:
  std::string what(int fd) const { return fd == file_ ? "file" : fd == directory_ ? "dir" : "?"; }
  // The call is recorded before it may fail, so a failing call is the last in the list if nothing
  // recorded follows it. errno is set last, so that nothing done here can overwrite it.
  bool note(const std::string& call) {
    calls.push_back(call);
    if (call != failing_) return true;
    errno = EIO;
    return false;
  }
  std::string failing_;
  int file_ = -1;
  int directory_ = -1;
};

TEST_F(ReplaceFile, FlushesTheFileBeforeTheRenameAndTheDirectoryAfter) {
  WatchedCalls watched;
  std::string why;
  ASSERT_TRUE(platform::replace_file("KESTRAVO.DAT", "new", why, watched)) << why;
  // Were the rename to come before the file's flush, a crash could leave the name on a file whose
  // bytes never reached the disk. The directory's flush comes last because the rename itself is a
  // change to the directory.
  EXPECT_EQ(watched.calls,
            (std::vector<std::string>{"write file", "sync file", "rename", "sync dir"}));
  EXPECT_EQ(dir.read("KESTRAVO.DAT"), "new");
}

// A new file that can't be flushed is never renamed into place.
TEST_F(ReplaceFile, AFileThatCannotBeFlushedLeavesTheOldOneAndNothingElse) {
  dir.write("KESTRAVO.DAT", "old");
  // Flushing the directory is not in the list: by then the rename is done and the old content is
  // already replaced.
  for (const char* failing : {"write file", "sync file", "rename"}) {
    SCOPED_TRACE(failing);
    WatchedCalls watched(failing);
    std::string why;
    EXPECT_FALSE(platform::replace_file("KESTRAVO.DAT", "new", why, watched));
    EXPECT_NE(why.find("Input/output error"), std::string::npos) << why;
    // After the failure no further step may be tried, so a failed flush must not be followed by a
    // rename.
    EXPECT_EQ(watched.calls.back(), failing);
    EXPECT_EQ(dir.read("KESTRAVO.DAT"), "old");
    // The new file has to be removed again on each of these failures, or its name would show here.
    EXPECT_EQ(names(), std::vector<std::string>{"KESTRAVO.DAT"});
  }
}

}  // namespace
