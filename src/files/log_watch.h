// SPDX-License-Identifier: MIT
// Watching a log the host appends to while it is open: the open file and
// the name it was found under. Inotify, where the system has it, tells at
// once that something happened; a look at the size and identity of both
// once a second catches what it never reports (writes from another machine
// to a network share). The watch only says what it saw; reading the new
// bytes is the caller's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

// Which file a name or a descriptor leads to.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What became of the open file since the last check.
enum class OpenFileChange {
  kSame,
  kGrew,     // longer than seen last: new bytes to read
  kShrunk,   // shorter: cut, or written anew
  kTouched,  // as long as before but modified since: maybe written anew in place
  kGone,     // it can no longer be looked at (a read error follows)
};

// What the watched name leads to now.
enum class PathState {
  kSameFile,   // the open file
  kOtherFile,  // another regular file: the log was replaced (rotation)
  kAbsent,     // nothing usable: missing, or no regular file
};

struct LogCheck {
  OpenFileChange open = OpenFileChange::kSame;
  PathState path = PathState::kSameFile;
  std::int64_t size = 0;  // the open file's size now
  bool changed() const { return open != OpenFileChange::kSame || path != PathState::kSameFile; }
};

class LogWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kPeriodMs = 1000;  // the look that needs no notification
  static constexpr int kSettleMs = 50;    // least time between two checks

  // Watches `fd`, open on the file found under `path`, from its size now.
  // The descriptor stays the caller's.
  LogWatch(std::string path, int fd);
  ~LogWatch();
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;

  // The descriptor to wait on beside the keys: readable once a notification
  // has come. -1 without inotify, and once a notification is taken but the
  // check would come too soon after the last (a writer that appends a byte
  // at a time wakes nobody more than 1000 / kSettleMs times a second).
  int wake_fd() const;
  // Milliseconds until a check is due without another notification.
  int due_in_ms() const;
  // True when a check is due: a notification has come (it is taken) and
  // kSettleMs have passed since the last check, or the period is over.
  bool due();

  // Takes the notifications that came and looks at the open file and the
  // name. What it reports is seen: the next check compares with it.
  LogCheck check();

  // Watches another descriptor under the same name (the file that replaced
  // the one open before), from its size now.
  void follow(int fd);
  // Watches `fd`, open on the file found under `path`, instead of what it
  // watched: another log of the run. The notification descriptor stays (its
  // close waits for the kernel, milliseconds an S would otherwise cost);
  // what the old watches reported is never taken for the new file.
  void retarget(std::string path, int fd);

  const std::string& path() const { return path_; }
  bool notifying() const { return notify_fd_ >= 0; }

 private:
  void add_watches();
  bool drain();
  bool notified() const;
  bool settled() const;

  std::string path_;
  int fd_;
  FileIdentity identity_{};
  std::int64_t size_ = 0;
  std::int64_t mtime_ns_ = 0;
  int notify_fd_ = -1;
  int file_watch_ = -1;
  int dir_watch_ = -1;
  Clock::time_point last_check_;
  bool notice_taken_ = false;  // a notification came since the last check
};

// The identity and size of what `fd` is open on; false when it can't be had.
bool identity_of(int fd, FileIdentity& id, std::int64_t* size = nullptr);

}  // namespace platform
