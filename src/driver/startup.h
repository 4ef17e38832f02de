// SPDX-License-Identifier: MIT
// Start-up and the two ways out of the program.
#pragma once

#include <functional>
#include <string>

#include "driver/run_state.h"
#include "driver/setup.h"

namespace kestravo {

// A fatal condition (2 to 5) met by work that needs no screen; the driver
// reports it with halt_error.
struct FatalError {
  int ernum;
};

// The host's option words of the command line: setup asked for (C, CONFIG),
// the log (L=n, LOG=n; bounded to 0 .. kLastLog) and the entry (E=n,
// ENTRY=n; 0-based, not yet bounded to the entries of the log).
struct HostOptions {
  bool setup_requested = false;
  bool log_given = false;
  int lognum = 0;
  bool entry_given = false;
  int entrynum = 0;
};
HostOptions read_host_options(int nargs, char** args);

// What start-up's read of the log does: index and sum it (the viewer),
// index it and leave its totals due for after the first screen (the viewer
// on few processors, due_totals.h), index it alone (a caller that parses
// entries itself), or nothing (a caller that reads it whole itself).
enum class LogRead { kIndexAndTotals, kIndexThenTotals, kIndexOnly, kOpenOnly };

// Start-up without a screen: evaluates the arguments, runs setup when
// needed, reads the settings, checks the version, opens the selected log and
// reads it once (read_log, or only its index), calling `found` once per entry
// and `block` after each block read. Throws FatalError for errors 3 to 5 and
// platform::OutOfMemory; returns false when the log can't be opened.
bool start_run(RunState& run, int nargs, char** args, const EntryFound& found,
               SettingsUse settings = SettingsUse::kSave, const BlockRead& block = {},
               LogRead read = LogRead::kIndexAndTotals);

// The one read of the freshly opened log: indexes it and sums it into
// run.totals (run.pass says how far the summing got; run.net_log ends with
// the last entry).
void read_log(RunState& run, const EntryFound& found, const BlockRead& block = {});

// "ERROR (n): " and the message of fatal condition ernum, on one line.
std::string fatal_text(const RunState& run, int ernum);
// That line of fatal condition 1, a memory shortage.
inline constexpr const char* kOutOfMemoryLine = "ERROR (1): Not enough memory";

// Clears the screen, writes "Initializing..." and starts the run with one
// dot per entry found. Returns 0 when the log is open, 1 when it can't be
// opened.
int initialize(RunState& run, int nargs, char** args);

// Runs `work` and returns 0, or the number of the fatal condition a
// FatalError, platform::OutOfMemory or std::bad_alloc it threw stands for
// (1 for a memory shortage, once the memory reserved for the way out is
// given back).
int fatal_condition_of(const std::function<void()>& work);
// The same, a fatal condition ending the run as halt_error with its number.
void stop_on_fatal_conditions(RunState& run, const std::function<void()>& work);

// A log number as the options and S give it, bounded to 0 .. kLastLog.
int bounded_log_number(int n);

// Reads the freshly opened log (read_log, or its index alone leaving the
// totals due, as totals_after_first_screen says), writing one "." per entry
// found and bringing the screen to the terminal every 200 ms while it lasts.
void read_log_with_progress(RunState& run);

// The totals' progress line of the read just made: "Calculating Totals..."
// with one dot per entry summed, and a line end. When a parse found no
// scratch block, the dots reach the entry it stopped at and
// platform::OutOfMemory is thrown.
void show_totals_progress(const RunState& run);

// Reports fatal condition ernum (1 to 5), waits 2000 ms and stops with
// exit status 1.
[[noreturn]] void halt_error(RunState& run, int ernum);
// Closes the log, clears the screen, shows the exit banner and ends the
// program with exit status run.error.
[[noreturn]] void halt_ok(RunState& run);
// The orderly stop (Q, the end of the key input): totals still due are
// taken first, so that a run that can't sum its log still ends as fatal
// error 1; then halt_ok.
[[noreturn]] void stop_in_order(RunState& run);

}  // namespace kestravo
