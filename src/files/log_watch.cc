// SPDX-License-Identifier: MIT
#include "files/log_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/host_file.h"

namespace platform {

namespace {

std::int64_t mtime_ns(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int ms_until(LogWatch::Clock::time_point t) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(t - LogWatch::Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, LogWatch::kPeriodMs));
}

}  // namespace

bool identity_of(int fd, FileIdentity& id, std::int64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  if (size) *size = static_cast<std::int64_t>(st.st_size);
  return true;
}

LogWatch::LogWatch(std::string path, int fd) : path_(std::move(path)), fd_(-1) {
  notify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  follow(fd);
}

LogWatch::~LogWatch() {
  if (notify_fd_ >= 0) ::close(notify_fd_);
}

void LogWatch::follow(int fd) {
  fd_ = fd;
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    identity_ = {st.st_dev, st.st_ino};
    size_ = static_cast<std::int64_t>(st.st_size);
    mtime_ns_ = mtime_ns(st);
  }
  add_watches();
  last_check_ = Clock::now();
}

void LogWatch::retarget(std::string path, int fd) {
  path_ = std::move(path);
  follow(fd);
}

void LogWatch::add_watches() {
  if (notify_fd_ < 0) return;
  if (file_watch_ >= 0) ::inotify_rm_watch(notify_fd_, file_watch_);
  if (dir_watch_ >= 0) ::inotify_rm_watch(notify_fd_, dir_watch_);
  file_watch_ = dir_watch_ = -1;
  // What the old watches reported goes before the new ones are taken; an
  // event of theirs that still comes later names a watch no longer held.
  drain();
  // The name's file: writes, a cut, and its leaving. The directory: a file
  // that takes the name's place. A watch that can't be had leaves the look
  // once a second to see it.
  file_watch_ = ::inotify_add_watch(notify_fd_, path_.c_str(),
                                    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF |
                                        IN_DELETE_SELF);
  dir_watch_ = ::inotify_add_watch(notify_fd_, directory_of(path_).c_str(),
                                   IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
}

bool LogWatch::drain() {
  if (notify_fd_ < 0) return false;
  bool ours = false;  // an event of a watch held now
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t n = ::read(notify_fd_, events, sizeof events);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ours;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event{};
      std::memcpy(&event, events + at, sizeof event);
      // An overflow lost events of every watch: a check finds out what they were.
      if ((event.mask & IN_Q_OVERFLOW) ||
          (event.wd >= 0 && (event.wd == file_watch_ || event.wd == dir_watch_)))
        ours = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
}

bool LogWatch::notified() const {
  if (notify_fd_ < 0) return false;
  pollfd ready{notify_fd_, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

bool LogWatch::settled() const {
  return Clock::now() - last_check_ >= std::chrono::milliseconds(kSettleMs);
}

int LogWatch::wake_fd() const { return notice_taken_ ? -1 : notify_fd_; }

int LogWatch::due_in_ms() const {
  // A notification that came during the settling time is taken at its end.
  if (notice_taken_) return ms_until(last_check_ + std::chrono::milliseconds(kSettleMs));
  return ms_until(last_check_ + std::chrono::milliseconds(kPeriodMs));
}

bool LogWatch::due() {
  if (!notice_taken_ && notified()) notice_taken_ = drain();
  if (Clock::now() - last_check_ >= std::chrono::milliseconds(kPeriodMs)) return true;
  return notice_taken_ && settled();
}

LogCheck LogWatch::check() {
  drain();
  notice_taken_ = false;
  last_check_ = Clock::now();
  LogCheck result;

  struct stat open_st {};
  if (::fstat(fd_, &open_st) != 0) {
    result.open = OpenFileChange::kGone;
  } else {
    const auto size = static_cast<std::int64_t>(open_st.st_size);
    const std::int64_t mtime = mtime_ns(open_st);
    if (size > size_)
      result.open = OpenFileChange::kGrew;
    else if (size < size_)
      result.open = OpenFileChange::kShrunk;
    else if (mtime != mtime_ns_)
      result.open = OpenFileChange::kTouched;
    size_ = size;
    mtime_ns_ = mtime;
  }
  result.size = size_;

  struct stat path_st {};
  bool found = ::stat(path_.c_str(), &path_st) == 0;
  // A host copied from another system may bring the new log in another case.
  if (!found) found = ::stat(find_in_any_case(path_).c_str(), &path_st) == 0;
  if (!found || !S_ISREG(path_st.st_mode)) {
    result.path = PathState::kAbsent;
  } else if (FileIdentity{path_st.st_dev, path_st.st_ino} != identity_) {
    result.path = PathState::kOtherFile;
  }
  // A watch lost with its file (moved, removed) is taken again on the name.
  if (result.path != PathState::kSameFile || result.open == OpenFileChange::kGone) add_watches();
  return result;
}

}  // namespace platform
