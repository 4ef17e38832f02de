// SPDX-License-Identifier: MIT
#include "support/scratch_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

// Gives a test its own directory and makes it the current one, then lays out host files in it by
// relative name. The current directory belongs to the whole process, so nested objects must end in
// reverse order.
ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "kestravo-test-XXXXXX").string();
  // Fills in the X characters in place, so path_ can only be taken from pattern afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Leaves the directory before deleting it; the error_code overloads keep the destructor from
  // throwing.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(path_) / name;
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A missing file reads as an empty string, like an empty one; exists() tells them apart.
std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchDir::exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

std::map<std::string, std::string> ScratchDir::snapshot() const {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(path_)) {
    const std::string name = e.path().lexically_relative(path_).string();
    const fs::file_status st = e.symlink_status();
    // Links are tested first and not followed, so a link to a directory is recorded as a link.
    if (fs::is_symlink(st)) entries[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (fs::is_directory(st)) entries[name] = "/";
    else if (fs::is_regular_file(st)) entries[name] = read(name);
    else entries[name] = "?";
  }
  return entries;
}

std::string config_dat(const std::string& logdir, const std::string& datadir) {
  std::string bytes(285, '\0');
  // Each name has an 81-byte field: 123 to 203, then 204 to 284. Longer names are cut, shorter
  // ones leave zeros behind them.
  bytes.replace(123, std::min<std::size_t>(logdir.size(), 81), logdir.substr(0, 81));
  bytes.replace(204, std::min<std::size_t>(datadir.size(), 81), datadir.substr(0, 81));
  return bytes;
}

std::string status_dat(std::uint16_t version) {
  std::string bytes(104, '\0');
  // Low byte first: 0x0123 is stored as 0x23, 0x01.
  bytes[102] = static_cast<char>(version & 0xFF);
  bytes[103] = static_cast<char>(version >> 8);
  return bytes;
}

std::string numbered_log(int entries) {
  std::string log;
  for (int i = 1; i <= entries; ++i) log += "=entry " + std::to_string(i) + "\r\n";
  return log;
}

// The directories are joined to the file names as they are, so a non-empty one must end in a
// separator.
void write_host(const ScratchDir& dir, const std::string& logdir, const std::string& datadir,
                std::uint16_t version, const std::string& log0, const std::string& log1,
                const std::string& log2) {
  dir.write("CONFIG.DAT", config_dat(logdir, datadir));
  dir.write(datadir + "STATUS.DAT", status_dat(version));
  dir.write(logdir + "NETDAT0.LOG", log0);
  dir.write(logdir + "NETDAT1.LOG", log1);
  dir.write(logdir + "NETDAT2.LOG", log2);
}

}  // namespace testing_support
