// SPDX-License-Identifier: MIT
#include "driver/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/due_totals.h"
#include "driver/progress_dots.h"
#include "driver/setup.h"
#include "log/decimal.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/splitter.h"
#include "system/ascii.h"
#include "system/heap.h"
#include "files/host_file.h"
#include "system/program_exit.h"
#include "system/scratch_block.h"
#include "system/signals.h"
#include "files/text_stream.h"
#include "totals/do_totals.h"

namespace kestravo {

namespace {

constexpr std::size_t kWorkingCapacity = 121;  // at most 120 characters
constexpr int kMinimumVersion = 32;

// An argument after the program's name, cut to the working string, reduced
// to its first '/'-separated piece (or kept whole when it has none) and
// upper-cased.
std::string normalise_argument(const char* arg) {
  char work[kWorkingCapacity];
  // Input longer than 120 characters is cut here. The splitting is done on a second copy, so that
  // work still holds the whole argument when no piece is found. An argument log=5/x becomes LOG=5.
  copy_text(work, sizeof work, arg);
  char cut[kWorkingCapacity];
  std::memcpy(cut, work, sizeof work);
  const char* piece = Splitter(cut).next("/");
  std::string normal = piece ? piece : work;
  for (char& c : normal) c = static_cast<char>(platform::ascii_upper(static_cast<unsigned char>(c)));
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
  // The key may stand anywhere in the argument, and the earliest argument that matches wins. The
  // result points into args, so the vector must outlive it.
  for (const std::string& a : args)
    if (a.find(key1) != std::string::npos || a.find(key2) != std::string::npos) return &a;
  return nullptr;
}

bool settings_file_exists() { return platform::TextStream::open(kSettingsFile) != nullptr; }

// The message printed after "ERROR (n): ", as a format and its argument.
std::string error_message(const RunState& run, int ernum) {
  char text[256] = "";
  switch (ernum) {
    case 1: std::snprintf(text, sizeof text, "Not enough memory\n"); break;
    case 2:
      std::snprintf(text, sizeof text, "Cannot open %s",
                    log_open_failure(run.logdir, run.log.lognum).c_str());
      break;
    case 3:
      std::snprintf(text, sizeof text, "Cannot open %s\n",
                    platform::open_failure_text("CONFIG.DAT").c_str());
      break;
    case 4:
      // run_setup fills datadir before it can throw error 4, so the path named here is the one it
      // tried.
      std::snprintf(text, sizeof text, "Cannot open %s\n",
                    platform::open_failure_text(std::string(run.datadir) + "STATUS.DAT").c_str());
      break;
    case 5: std::snprintf(text, sizeof text, "Incorrect NETxx version (Needs 32)\n"); break;
    default: break;
  }
  return text;
}

}  // namespace

int initialize(RunState& run, int nargs, char** args) {
  clear_screen();
  prf("\006fInitializing...");
  ProgressDots dots;
  // An opened log gives 0, one that can't be opened gives 1; fatal conditions pass through as
  // exceptions, and the dots still pending are drawn as dots goes out of scope.
  return start_run(run, nargs, args, [&dots] { dots.add(); }, SettingsUse::kSave,
                   [&dots] { dots.present_when_due(); },
                   totals_after_first_screen() ? LogRead::kIndexThenTotals : LogRead::kIndexAndTotals)
             ? 0
             : 1;
}

void read_log(RunState& run, const EntryFound& found, const BlockRead& block) {
  drop_due_totals(run);
  // A shortage of memory met while summing is kept in run.pass, where show_totals_progress finds
  // it and throws.
  run.pass = do_totals(run.log, run.net_log, run.totals, found, block, {},
                       &run.follow.sums_without_last);
}

HostOptions read_host_options(int nargs, char** args) {
  std::vector<std::string> normal;
  for (int i = 1; i < nargs; ++i) normal.push_back(normalise_argument(args[i]));

  HostOptions options;
  // Setup needs the exact word, unlike the log and entry options, which are found by a part of the
  // argument.
  for (const std::string& a : normal)
    if (a == "CONFIG" || a == "C") options.setup_requested = true;
  if (const std::string* log_option = find_option(normal, "LOG", "L=")) {
    options.log_given = true;
    options.lognum = bounded_log_number(option_value(*log_option));
  }
  if (const std::string* entry_option = find_option(normal, "ENTRY", "E=")) {
    options.entry_given = true;
    // Entries are counted from 1 on the command line and from 0 in the log state: E=5 selects 4.
    // E=0, or no value, gives -1, which start_run raises to 0.
    options.entrynum = option_value(*entry_option) - 1;
  }
  return options;
}

bool start_run(RunState& run, int nargs, char** args, const EntryFound& found,
               SettingsUse settings, const BlockRead& block, LogRead read) {
  run.fatal_message.clear();
  run.fatal_condition = 0;
  run.logdir[0] = '\0';

  platform::ScratchBlock scratch;

  const HostOptions options = read_host_options(nargs, args);
  // Setup must come before read_settings, which takes the text setup left in run.unsaved_settings
  // when there is any, and the file otherwise.
  if (options.setup_requested || !settings_file_exists()) run_setup(run, settings);
  read_settings(run);
  // A fresh RunState has netver 0, so settings that could not be read stop the run here as well.
  if (run.netver < kMinimumVersion) throw FatalError{5};

  LogState& log = run.log;
  log.lognum = options.lognum;
  log.entrynum = options.entrynum;

  // Start-up's own block goes back before the log is read, as each parse holds one of its own. If
  // an error is thrown earlier, the destructor returns it.
  scratch.give_back();

  if (!open_log(log, run.logdir)) return false;
  if (read == LogRead::kIndexOnly)
    get_file_positions(log, found);
  else if (read == LogRead::kIndexAndTotals)
    read_log(run, found, block);
  else if (read == LogRead::kIndexThenTotals)
    index_leaving_totals_due(run, found, block);

  // The bounds can be applied only now, since num_recs is known once the log is indexed.
  if (log.entrynum < 0) log.entrynum = 0;
  if (log.entrynum > log.num_recs) log.entrynum = log.num_recs;
  return true;
}

std::string fatal_text(const RunState& run, int ernum) {
  std::string message = error_message(run, ernum);
  if (!message.empty() && message.back() == '\n') message.pop_back();
  return "ERROR (" + std::to_string(ernum) + "): " + message;
}

int fatal_condition_of(const std::function<void()>& work) {
  // Only fatal errors and shortages of memory become a number. ProgramExit and EndOfInput pass
  // through to run_program, which turns them into the exit status or the orderly stop.
  try {
    work();
  } catch (const FatalError& fatal) {
    return fatal.ernum;
  } catch (const platform::OutOfMemory&) {
    return 1;
  } catch (const std::bad_alloc&) {
    // Whatever work was short of, the way out has what it needs.
    platform::release_way_out();
    return 1;
  }
  return 0;
}

void stop_on_fatal_conditions(RunState& run, const std::function<void()>& work) {
  // halt_error runs after the work has been unwound, so its dots are drawn and its scratch block
  // is returned before the error text appears.
  if (const int ernum = fatal_condition_of(work)) halt_error(run, ernum);
}

int bounded_log_number(int n) { return n < 0 ? 0 : (n > kLastLog ? kLastLog : n); }

void read_log_with_progress(RunState& run) {
  ProgressDots dots;
  const EntryFound found = [&dots] { dots.add(); };
  const BlockRead block = [&dots] { dots.present_when_due(); };
  if (totals_after_first_screen())
    index_leaving_totals_due(run, found, block);
  else
    read_log(run, found, block);
}

void show_totals_progress(const RunState& run) {
  prf("Calculating Totals...");
  {
    // A dot was written before each parse, the one that stopped included.
    ProgressDots dots;
    // The parsing is already over; its dots are replayed from the count. With 40 entries parsed
    // and a shortage at the next, 41 dots are written. The inner scope makes the destructor draw
    // them before the throw or the new line below.
    dots.add(run.pass.parsed + (run.pass.out_of_memory ? 1 : 0));
  }
  if (run.pass.out_of_memory) throw platform::OutOfMemory{};
  nl();
}

void halt_error(RunState& run, int ernum) {
  // A signal that cut short what failed is the real reason to stop.
  if (int sig = platform::pending_termination()) throw platform::ProgramExit{128 + sig};
  nl();
  prf("\006GCERROR (%d): ", ernum);
  // The message goes through %s because it can hold a path, whose percent signs must not be read
  // as formats.
  prf("%s", error_message(run, ernum).c_str());
  run.fatal_message = fatal_text(run, ernum);
  run.fatal_condition = ernum;
  delay_ms(2000);
  // This must be set before halt_ok, which throws run.error as the exit status and does not
  // return.
  run.error = 1;
  halt_ok(run);
}

void stop_in_order(RunState& run) {
  // If settling the totals fails, halt_error throws from here with status 1 and the plain halt_ok
  // below is not reached.
  stop_on_fatal_conditions(run, [&run] { settle_totals(run); });
  halt_ok(run);
}

void halt_ok(RunState& run) {
  close_log(run.log);
  clear_screen();
  prf("     Thank you for using \006bKestravo %s\0067.\n", KESTRAVO_VERSION_TEXT);
  throw platform::ProgramExit{run.error};
}

}  // namespace kestravo
