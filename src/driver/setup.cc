#include "driver/setup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "driver/program_state.h"
#include "driver/startup.h"
#include "log/decimal.h"
#include "log/net_struct.h"
#include "platform/host_file.h"
#include "platform/text_stream.h"

namespace kestravo {

namespace {

constexpr const char* kSettingsFile = "KESTRAVO.DAT";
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

// Settings setup could not save: read from here instead of the file, once.
std::unique_ptr<platform::TextStream> unsaved_settings;
std::string unsaved_reason;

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

const std::string& settings_not_saved() { return unsaved_reason; }

void forget_unsaved_settings() {
  unsaved_settings.reset();
  unsaved_reason.clear();
}

void run_setup() {
  forget_unsaved_settings();
  unsigned char config[kConfigSize] = {};
  if (platform::read_binary_prefix(kConfigFile, config, sizeof config) < 0) halt_error(3);
  char dir[kLogdirCapacity];
  take_dir_field(dir, sizeof dir, config + kConfigLogdir);
  take_dir_field(datadir, sizeof datadir, config + kConfigDatadir);

  unsigned char status[kStatusSize] = {};
  std::string status_path = std::string(datadir) + "STATUS.DAT";
  if (platform::read_binary_prefix(status_path, status, sizeof status) < 0) halt_error(4);
  auto version = static_cast<std::int16_t>(status[kStatusVersion] | (status[kStatusVersion + 1] << 8));

  // Only a complete new file replaces the old one, under the name the old
  // one has. A host that can't be written is still viewed, with these
  // settings for this run only.
  const std::string text = settings_text(dir, version);
  std::string why;
  if (!platform::replace_file(platform::find_in_any_case(kSettingsFile), text, why)) {
    unsaved_settings = platform::TextStream::from_bytes(text);
    unsaved_reason = why;
  }
}

bool read_settings() {
  std::unique_ptr<platform::TextStream> settings = std::move(unsaved_settings);
  if (!settings) settings = platform::TextStream::open(kSettingsFile);
  if (!settings) return false;
  char line[81];
  settings->read_line(line, 80);
  settings->read_line(logdir, 80);
  std::size_t len = std::strlen(logdir);
  if (len > 0) logdir[len - 1] = '\0';
  char version[81] = "";
  settings->read_line(version, 80);
  netver = read_decimal16(version);
  return true;
}

}  // namespace kestravo
