// SPDX-License-Identifier: MIT
// The host's files as the program finds, opens and replaces them. A host
// copied from another system may have its names in another case; a FIFO or
// a device in a file's place must neither block the program nor be read as
// data; and the one file the program writes, its settings, is only ever
// replaced whole, through a new file of its own.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

enum class OpenError {
  kNone,
  kMissing,     // no file of that name, in any case
  kNotRegular,  // a FIFO, a device, a directory... (after following symlinks)
  kOther,       // it exists but can't be opened; see the errno text
};

struct HostFile {
  int fd = -1;         // open for reading, or -1
  std::string path;    // the name that was opened, or the one that failed
  OpenError error = OpenError::kNone;
  int error_number = 0;  // errno of kOther
};

// The name under which `path` is found: the exact name when it exists (even
// as a dangling link); else the one entry of its directory whose last
// component matches ignoring the case of ASCII letters; when several match,
// the first in byte order (the most upper-case one). `path` itself when
// nothing matches.
std::string find_in_any_case(const std::string& path);

// Opens `path`, found in any case, for reading without blocking, and keeps
// it only when it is a regular file. The descriptor is the caller's.
HostFile open_host_file(const std::string& path);

// What keeps a file from being opened, as the tail of a "Cannot open ..."
// line: "" for a missing file, ": not a regular file", ": <errno text>".
std::string open_error_note(const HostFile& file);

// The "Cannot open ..." text of a file that failed: its name and the note.
std::string open_failure_text(const HostFile& file);
// The same for `path` as it is now: opened once more to learn why it can't
// be; its own name when it opens after all.
std::string open_failure_text(const std::string& path);

// True when `path`, found in any case, exists but is no regular file.
bool is_present_but_not_regular(const std::string& path, std::string* found = nullptr);

// The system calls by which replace_file writes, each as the C library has
// it (-1 and errno on failure); a test puts its own in between to see their
// order and make one fail.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // mkostemp: a new file of a unique name made from `name_template`.
  virtual int make_unique_file(std::string& name_template);
  virtual int set_mode(int fd, mode_t mode);
  // Returns 0 when all of `bytes` is written.
  virtual int write_bytes(int fd, const std::string& bytes);
  // fsync, again when interrupted.
  virtual int sync(int fd);
  virtual int close_file(int fd);
  virtual int rename_file(const std::string& from, const std::string& to);
  virtual int unlink_file(const std::string& path);
  virtual int open_directory(const std::string& path);
};
// The calls as they are.
FileCalls& system_file_calls();

// Replaces `path` by a file holding `bytes`: a new file of a unique name,
// created exclusively beside it, is written, flushed to the disk and
// renamed over `path`, and the directory is flushed. An existing `path`
// that is no regular file is never replaced. On failure nothing is left
// behind, `path` is as it was, and `why` says what failed.
bool replace_file(const std::string& path, const std::string& bytes, std::string& why,
                  FileCalls& calls = system_file_calls());

}  // namespace platform
