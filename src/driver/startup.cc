#include "driver/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/program_state.h"
#include "driver/setup.h"
#include "log/decimal.h"
#include "log/net_struct.h"
#include "log/log_index.h"
#include "log/splitter.h"
#include "driver/scratch_block.h"
#include "platform/program_exit.h"
#include "platform/text_stream.h"

namespace kestravo {

namespace {

constexpr std::size_t kWorkingCapacity = 121;  // at most 120 characters
constexpr int kMinimumVersion = 32;
constexpr const char* kSettingsFile = "KESTRAVO.DAT";

std::string last_fatal_message;

// An argument after the program's name, cut to the working string, reduced
// to its first '/'-separated piece (or kept whole when it has none) and
// upper-cased.
std::string normalise_argument(const char* arg) {
  char work[kWorkingCapacity];
  copy_text(work, sizeof work, arg);
  char cut[kWorkingCapacity];
  std::memcpy(cut, work, sizeof work);
  const char* piece = Splitter(cut).next("/");
  std::string normal = piece ? piece : work;
  for (char& c : normal)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return normal;
}

// The value of an option: the second '='-separated piece read as a decimal
// number; an option without a value counts as 0.
int option_value(const std::string& normal) {
  char work[kWorkingCapacity];
  copy_text(work, sizeof work, normal.c_str());
  Splitter split(work);
  split.next("=");
  return read_decimal16(or_empty(split.next("=")));
}

// The first argument that contains one of the two keys, or nullptr.
const std::string* find_option(const std::vector<std::string>& args, const char* key1,
                               const char* key2) {
  for (const std::string& a : args)
    if (a.find(key1) != std::string::npos || a.find(key2) != std::string::npos) return &a;
  return nullptr;
}

// The message printed after "ERROR (n): ", as a format and its argument.
std::string error_message(int ernum) {
  char text[256] = "";
  switch (ernum) {
    case 1: std::snprintf(text, sizeof text, "Not enough memory\n"); break;
    case 2: std::snprintf(text, sizeof text, "Cannot open %sNETDAT%d.LOG", logdir, lognum); break;
    case 3: std::snprintf(text, sizeof text, "Cannot open CONFIG.DAT\n"); break;
    case 4: std::snprintf(text, sizeof text, "Cannot open %sSTATUS.DAT\n", datadir); break;
    case 5: std::snprintf(text, sizeof text, "Incorrect NETxx version (Needs 32)\n"); break;
    case 6: std::snprintf(text, sizeof text, "Cannot write %s\n", kSettingsFile); break;
    default: break;
  }
  return text;
}

}  // namespace

HostOptions read_host_options(int nargs, char** args) {
  std::vector<std::string> normal;
  for (int i = 1; i < nargs; ++i) normal.push_back(normalise_argument(args[i]));

  HostOptions options;
  for (const std::string& a : normal)
    if (a == "CONFIG" || a == "C") options.setup_requested = true;
  if (const std::string* log_option = find_option(normal, "LOG", "L=")) {
    options.lognum = option_value(*log_option);
    if (options.lognum < 0) options.lognum = 0;
    if (options.lognum > 2) options.lognum = 2;
  }
  if (const std::string* entry_option = find_option(normal, "ENTRY", "E=")) {
    options.entry_given = true;
    options.entrynum = option_value(*entry_option) - 1;
  }
  return options;
}

bool settings_file_exists() { return platform::TextStream::open(kSettingsFile) != nullptr; }

int initialize(int nargs, char** args) {
  last_fatal_message.clear();
  clear_screen();
  prf("\006fInitializing...");
  logdir[0] = '\0';

  ScratchBlock scratch;

  const HostOptions options = read_host_options(nargs, args);
  if (options.setup_requested || !settings_file_exists()) run_setup();
  read_settings();
  if (!version_supported()) halt_error(5);

  entrynum = options.entrynum;
  lognum = options.lognum;

  scratch.give_back();

  if (!open_log(logdir)) return 1;
  num_recs = -1;
  get_file_positions();

  if (entrynum < 0) entrynum = 0;
  if (entrynum > num_recs) entrynum = num_recs;
  return 0;
}

bool version_supported() { return netver >= kMinimumVersion; }

std::string fatal_text(int ernum) {
  std::string message = error_message(ernum);
  if (!message.empty() && message.back() == '\n') message.pop_back();
  return "ERROR (" + std::to_string(ernum) + "): " + message;
}

void halt_error(int ernum) {
  nl();
  prf("\006GCERROR (%d): ", ernum);
  prf("%s", error_message(ernum).c_str());
  last_fatal_message = fatal_text(ernum);
  delay_ms(2000);
  error = 1;
  halt_ok();
}

void halt_ok() {
  close_log();
  clear_screen();
  prf("     Thank you for using \006bKestravo %s\0067.\n", KESTRAVO_VERSION_TEXT);
  throw platform::ProgramExit{error};
}

const char* fatal_message() { return last_fatal_message.c_str(); }

}  // namespace kestravo
