// SPDX-License-Identifier: MIT
#include "driver/setup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/startup.h"
#include "log/decimal.h"
#include "log/net_struct.h"
#include "files/host_file.h"
#include "files/text_stream.h"

namespace kestravo {

namespace {

constexpr const char* kConfigFile = "CONFIG.DAT";

// Prefixes of the host's records; what the file does not hold reads as zeros.
constexpr std::size_t kConfigSize = 285;
constexpr std::size_t kConfigLogdir = 123;
constexpr std::size_t kConfigDatadir = 204;
constexpr std::size_t kDirField = 81;
constexpr std::size_t kStatusSize = 104;
constexpr std::size_t kStatusVersion = 102;

// The log directory must fit, with its newline, one 80-character line of
// the settings file.
constexpr std::size_t kLogdirCapacity = 80;

// A directory field of the host's record, cut at its field when it lacks a
// terminator.
void take_dir_field(char* dst, std::size_t capacity, const unsigned char* field) {
  char text[kDirField + 1];
  std::memcpy(text, field, kDirField);
  text[kDirField] = '\0';
  copy_text(dst, capacity, text);
}

std::string settings_text(const char* dir, int version) {
  char text[kLogdirCapacity + 16];
  std::snprintf(text, sizeof text, "\n%s\n%d\n", dir, version);
  return text;
}

}  // namespace

std::string settings_file_problem() {
  std::string found;
  if (!platform::is_present_but_not_regular(kSettingsFile, &found)) return "";
  return found + " is not a regular file; it is left as it is";
}

void run_setup(RunState& run, SettingsUse use) {
  unsigned char config[kConfigSize] = {};
  if (platform::read_binary_prefix(kConfigFile, config, sizeof config) < 0) throw FatalError{3};
  char dir[kLogdirCapacity];
  take_dir_field(dir, sizeof dir, config + kConfigLogdir);
  take_dir_field(run.datadir, sizeof run.datadir, config + kConfigDatadir);

  unsigned char status[kStatusSize] = {};
  std::string status_path = std::string(run.datadir) + "STATUS.DAT";
  if (platform::read_binary_prefix(status_path, status, sizeof status) < 0) throw FatalError{4};
  auto version = static_cast<std::int16_t>(status[kStatusVersion] | (status[kStatusVersion + 1] << 8));

  // Only a complete new file replaces the old one, under the name the old
  // one has. A host that can't be written is still viewed, with these
  // settings for this run only.
  const std::string text = settings_text(dir, version);
  if (use == SettingsUse::kThisRunOnly) {
    run.unsaved_settings = text;
    return;
  }
  std::string why;
  if (!platform::replace_file(platform::find_in_any_case(kSettingsFile), text, why)) {
    run.unsaved_settings = text;
    run.settings_not_saved = why;
  }
}

bool read_settings(RunState& run) {
  auto settings = run.unsaved_settings.empty() ? platform::TextStream::open(kSettingsFile)
                                               : platform::TextStream::from_bytes(run.unsaved_settings);
  if (!settings) return false;
  char line[81];
  settings->read_line(line, 80);
  settings->read_line(run.logdir, 80);
  std::size_t len = std::strlen(run.logdir);
  if (len > 0) run.logdir[len - 1] = '\0';
  char version[81] = "";
  settings->read_line(version, 80);
  run.netver = read_decimal16(version);
  return true;
}

}  // namespace kestravo
