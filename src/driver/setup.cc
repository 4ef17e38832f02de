#include "driver/setup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/startup.h"
#include "log/decimal.h"
#include "log/net_struct.h"
#include "platform/text_stream.h"

namespace kestravo {

namespace {

constexpr const char* kSettingsAside = "KESTRAVO.DAT.new";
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

bool write_settings_aside(const char* dir, int version) {
  std::FILE* f = std::fopen(kSettingsAside, "w");
  if (f == nullptr) return false;
  bool ok = std::fprintf(f, "\n%s\n%d\n", dir, version) > 0;
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// The settings the host's files give: the log directory and the version of
// the network software; run.datadir is set on the way.
struct HostSettings {
  char logdir[kLogdirCapacity];
  int version;
};

HostSettings read_host_files(RunState& run) {
  HostSettings settings;
  unsigned char config[kConfigSize] = {};
  if (platform::read_binary_prefix(kConfigFile, config, sizeof config) < 0) throw FatalError{3};
  take_dir_field(settings.logdir, sizeof settings.logdir, config + kConfigLogdir);
  take_dir_field(run.datadir, sizeof run.datadir, config + kConfigDatadir);

  unsigned char status[kStatusSize] = {};
  std::string status_path = std::string(run.datadir) + "STATUS.DAT";
  if (platform::read_binary_prefix(status_path, status, sizeof status) < 0) throw FatalError{4};
  settings.version =
      static_cast<std::int16_t>(status[kStatusVersion] | (status[kStatusVersion + 1] << 8));
  return settings;
}

}  // namespace

void run_setup(RunState& run) {
  const HostSettings settings = read_host_files(run);
  // Only a complete new file replaces the old one.
  if (!write_settings_aside(settings.logdir, settings.version) ||
      std::rename(kSettingsAside, kSettingsFile) != 0) {
    std::remove(kSettingsAside);
    throw FatalError{6};
  }
}

void read_host_settings(RunState& run) {
  const HostSettings settings = read_host_files(run);
  copy_text(run.logdir, settings.logdir);
  run.netver = settings.version;
}

bool read_settings(RunState& run) {
  auto settings = platform::TextStream::open(kSettingsFile);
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
