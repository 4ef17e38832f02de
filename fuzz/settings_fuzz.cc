// SPDX-License-Identifier: MIT
// Any bytes as the host's CONFIG.DAT and STATUS.DAT and as the settings
// file: run setup and read the settings. A fatal stop is an allowed end;
// the settings file is never left half written or lost, and what is read
// stays within its fields.
//
// Input: one byte of flags (bit 0 runs setup; bits 1, 2 and 3 make
// CONFIG.DAT, STATUS.DAT and KESTRAVO.DAT exist), then the three files'
// bytes separated by "|#|".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "driver/run_state.h"
#include "driver/setup.h"
#include "driver/startup.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::broken;

std::string read_back(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz_support::enter_scratch_dir();
  unsigned flags = data[0];
  auto parts = fuzz_support::split_input(data + 1, size - 1, "|#|", 3);
  parts.resize(3);
  const char* names[] = {"CONFIG.DAT", "STATUS.DAT", "KESTRAVO.DAT"};
  for (int i = 0; i < 3; ++i) {
    fuzz_support::remove_file(names[i]);
    if (flags & (2u << i)) fuzz_support::write_file(names[i], parts[i]);
  }
  std::string settings_before = read_back("KESTRAVO.DAT");

  auto run = std::make_unique<kestravo::RunState>();
  bool setup_done = false;
  try {
    if (flags & 1u) {
      kestravo::run_setup(*run);
      setup_done = true;
    }
    bool read = kestravo::read_settings(*run);
    if (setup_done && !read) broken("setup left no readable settings file");
  } catch (const kestravo::FatalError&) {
    if (read_back("KESTRAVO.DAT") != settings_before) broken("a failed setup changed the settings file");
  }
  if (std::memchr(run->logdir, '\0', sizeof run->logdir) == nullptr)
    broken("logdir unterminated");
  if (std::memchr(run->datadir, '\0', sizeof run->datadir) == nullptr)
    broken("datadir unterminated");
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("KESTRAVO.DAT.", 0) == 0)
      broken("setup left its file aside");
  return 0;
}
