// SPDX-License-Identifier: MIT
#include "files/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "system/ascii.h"
#include "system/write_all.h"

namespace platform {

namespace {

// Equal only when both names end together: "LOG" against "log1" stops at index 3 with one
// character of the second left over, and fails.
bool same_ignoring_case(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i)
    if (ascii_upper(static_cast<unsigned char>(a[i])) != ascii_upper(static_cast<unsigned char>(b[i])))
      return false;
  return a[i] == '\0' && i == b.size();
}

// The directory part of a path with its '/', and the last component.
std::size_t name_start(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string directory_of(const std::string& path) {
  const std::size_t start = name_start(path);
  // "a.cfg" gives ".", "/a.cfg" gives "/" and "etc/a.cfg" gives "etc".
  if (start == 0) return ".";
  if (start == 1) return "/";
  return path.substr(0, start - 1);
}

HostFile failed(const std::string& path, OpenError error, int error_number = 0) {
  HostFile file;
  file.path = path;
  file.error = error;
  file.error_number = error_number;
  return file;
}

// The mode a file created the ordinary way would have: 0666 less the umask.
mode_t ordinary_file_mode() {
  // The mask can only be read by setting another, so it is set to 0 and put back at once. A mask
  // of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

std::string errno_text(int error_number) { return std::strerror(error_number); }

}  // namespace

int FileCalls::make_unique_file(std::string& name_template) {
  // mkostemp overwrites the X's in place, so the caller's string afterwards holds the real name,
  // which replace_file needs for its rename or unlink.
  return ::mkostemp(name_template.data(), O_CLOEXEC);
}
int FileCalls::set_mode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileCalls::write_bytes(int fd, const std::string& bytes) {
  if (write_all(fd, bytes.data(), bytes.size())) return 0;
  // replace_file clears errno before its writing steps, so 0 here means a failure without a
  // reason; EIO keeps the message from naming a success.
  if (errno == 0) errno = EIO;
  return -1;
}
int FileCalls::sync(int fd) {
  int result;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  return result;
}
int FileCalls::close_file(int fd) { return ::close(fd); }
int FileCalls::rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}
int FileCalls::unlink_file(const std::string& path) { return ::unlink(path.c_str()); }
int FileCalls::open_directory(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FileCalls& system_file_calls() {
  static FileCalls calls;
  return calls;
}

std::string find_in_any_case(const std::string& path) {
  struct stat st {};
  // lstat doesn't follow links, so a dangling one counts as found. Errors other than ENOENT also
  // keep the exact name, and the later open then reports the reason.
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
  const std::size_t start = name_start(path);
  const std::string name = path.substr(start);
  // A path ending in '/' has no last component to match.
  if (name.empty()) return path;
  DIR* dir = ::opendir(start == 0 ? "." : path.substr(0, start).c_str());
  if (dir == nullptr) return path;
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    if (!same_ignoring_case(entry->d_name, name)) continue;
    // readdir gives no fixed order, so the smallest name is kept to make the choice repeatable:
    // "LOG" wins over "Log" because 'O' sorts before 'o'.
    if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
  }
  ::closedir(dir);
  return best.empty() ? path : path.substr(0, start) + best;
}

HostFile open_host_file(const std::string& path) {
  const std::string found = find_in_any_case(path);
  int fd;
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before its type could
  // be checked; O_NOCTTY keeps a terminal from becoming the controlling one.
  do fd = ::open(found.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  struct stat st {};
  if (fd < 0) {
    // Saved now because the stat below may overwrite errno.
    const int open_errno = errno;
    // Some files refuse to be opened at all (a socket); they are no more
    // regular than a FIFO.
    if (::stat(found.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return failed(found, OpenError::kNotRegular);
    if (open_errno == ENOENT) return failed(found, OpenError::kMissing);
    return failed(found, OpenError::kOther, open_errno);
  }
  // The type is taken from the descriptor, not the name, so it belongs to the very file that will
  // be read even if the name has since passed to another.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed(found, OpenError::kNotRegular);
  }
  // Reads of a regular file never wait; blocking mode only keeps the
  // descriptor ordinary.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  HostFile file;
  file.fd = fd;
  file.path = found;
  return file;
}

std::string open_error_note(const HostFile& file) {
  switch (file.error) {
    case OpenError::kNotRegular: return ": not a regular file";
    case OpenError::kOther: return ": " + errno_text(file.error_number);
    case OpenError::kNone:
    case OpenError::kMissing: break;
  }
  return "";
}

std::string open_failure_text(const HostFile& file) { return file.path + open_error_note(file); }

std::string open_failure_text(const std::string& path) {
  const HostFile file = open_host_file(path);
  if (file.fd < 0) return open_failure_text(file);
  ::close(file.fd);
  return path;
}

bool is_present_but_not_regular(const std::string& path, std::string* found) {
  const std::string name = find_in_any_case(path);
  if (found) *found = name;
  struct stat st {};
  // stat follows links, so a dangling one gives false, as a missing file does. `found` is set in
  // either case.
  return ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool replace_file(const std::string& path, const std::string& bytes, std::string& why,
                  FileCalls& calls) {
  struct stat st {};
  // A path that doesn't exist passes this test, and the rename then creates it.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = path + " is not a regular file";
    return false;
  }
  const std::string dir = directory_of(path);
  // The new file lies in the same directory because rename can't cross file systems.
  std::string aside = path + ".XXXXXX";
  const int fd = calls.make_unique_file(aside);
  if (fd < 0) {
    why = "cannot create a new file beside " + path + ": " + errno_text(errno);
    return false;
  }
  errno = 0;
  // mkostemp creates the file with mode 0600, hence the mode is set first. The chain stops at the
  // first failure, which leaves that step's errno to be saved before the close can change it.
  bool ok = calls.set_mode(fd, ordinary_file_mode()) == 0 && calls.write_bytes(fd, bytes) == 0 &&
            calls.sync(fd) == 0;
  int error_number = errno;
  // The close runs even after a failure, so the descriptor isn't leaked, but its own error counts
  // only when no earlier step failed; the first reason is the one reported.
  if (calls.close_file(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    calls.unlink_file(aside);
    why = "cannot write a new file beside " + path + ": " + errno_text(error_number);
    return false;
  }
  // The data was flushed before this step, so a crash can't leave the name on contents that never
  // reached the disk. Whoever opens `path` meanwhile gets the old file or the new one whole.
  if (calls.rename_file(aside, path) != 0) {
    error_number = errno;
    calls.unlink_file(aside);
    why = "cannot rename the new file to " + path + ": " + errno_text(error_number);
    return false;
  }
  // The rename itself reaches the disk with its directory.
  const int dir_fd = calls.open_directory(dir);
  // The new file already stands under its name, so a directory that can't be opened or flushed
  // doesn't change the result.
  if (dir_fd >= 0) {
    calls.sync(dir_fd);
    calls.close_file(dir_fd);
  }
  return true;
}

}  // namespace platform
