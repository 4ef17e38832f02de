// SPDX-License-Identifier: MIT
// A fresh temporary directory that is the current directory for the life of
// the object, with helpers to lay out a host in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file (relative to the directory), creating its parent folders.
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Every entry below the directory, by its relative path: a file's bytes,
  // a symbolic link as "-> target", a directory as "/", anything else as
  // "?". Two snapshots are equal when nothing was written, added or left.
  std::map<std::string, std::string> snapshot() const;

 private:
  std::string path_;
  std::string previous_;
};

// The bytes of a CONFIG.DAT prefix naming these directories.
std::string config_dat(const std::string& logdir, const std::string& datadir);
// The bytes of a STATUS.DAT prefix holding this network software version.
std::string status_dat(std::uint16_t version);

// A log of this many entries, each a line "=entry k" ending in CR LF.
std::string numbered_log(int entries);

// Lays out a host: CONFIG.DAT naming logdir and datadir, STATUS.DAT with the
// version in datadir, and the log texts as NETDAT0.LOG ... in logdir.
void write_host(const ScratchDir& dir, const std::string& logdir, const std::string& datadir,
                std::uint16_t version, const std::string& log0 = "", const std::string& log1 = "",
                const std::string& log2 = "");

}  // namespace testing_support
