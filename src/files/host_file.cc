// SPDX-License-Identifier: MIT
#include "files/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return a[i] == '\0' && i == b.size();
}

// The directory part of a path with its '/', and the last component.
std::size_t name_start(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string directory_of(const std::string& path) {
  const std::size_t start = name_start(path);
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

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

int sync_retrying(int fd) {
  int result;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  return result;
}

// The mode a file created the ordinary way would have: 0666 less the umask.
mode_t ordinary_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

std::string errno_text(int error_number) { return std::strerror(error_number); }

}  // namespace

std::string find_in_any_case(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
  const std::size_t start = name_start(path);
  const std::string name = path.substr(start);
  if (name.empty()) return path;
  DIR* dir = ::opendir(start == 0 ? "." : path.substr(0, start).c_str());
  if (dir == nullptr) return path;
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    if (!same_ignoring_case(entry->d_name, name)) continue;
    if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
  }
  ::closedir(dir);
  return best.empty() ? path : path.substr(0, start) + best;
}

HostFile open_host_file(const std::string& path) {
  const std::string found = find_in_any_case(path);
  int fd;
  do fd = ::open(found.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  struct stat st {};
  if (fd < 0) {
    const int open_errno = errno;
    // Some files refuse to be opened at all (a socket); they are no more
    // regular than a FIFO.
    if (::stat(found.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return failed(found, OpenError::kNotRegular);
    if (open_errno == ENOENT) return failed(found, OpenError::kMissing);
    return failed(found, OpenError::kOther, open_errno);
  }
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
  return ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool replace_file(const std::string& path, const std::string& bytes, std::string& why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = path + " is not a regular file";
    return false;
  }
  const std::string dir = directory_of(path);
  std::string aside = path + ".XXXXXX";
  const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
  if (fd < 0) {
    why = "cannot create a new file beside " + path + ": " + errno_text(errno);
    return false;
  }
  bool ok = ::fchmod(fd, ordinary_file_mode()) == 0 && write_all(fd, bytes) && sync_retrying(fd) == 0;
  int error_number = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    ::unlink(aside.c_str());
    why = "cannot write a new file beside " + path + ": " + errno_text(error_number);
    return false;
  }
  if (::rename(aside.c_str(), path.c_str()) != 0) {
    error_number = errno;
    ::unlink(aside.c_str());
    why = "cannot rename the new file to " + path + ": " + errno_text(error_number);
    return false;
  }
  // The rename itself reaches the disk with its directory.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    sync_retrying(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

}  // namespace platform
