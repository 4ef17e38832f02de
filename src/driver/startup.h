// Start-up and the two ways out of the program.
#pragma once

#include <string>

namespace kestravo {

// The host's option words of the command line: setup asked for (C, CONFIG),
// the log (L=n, LOG=n; bounded to 0 .. 2) and the entry (E=n, ENTRY=n;
// 0-based, not yet bounded to the log's entries).
struct HostOptions {
  bool setup_requested = false;
  int lognum = 0;
  bool entry_given = false;
  int entrynum = 0;
};
HostOptions read_host_options(int nargs, char** args);

bool settings_file_exists();
// The network software of the settings is one the logs can be read for.
bool version_supported();

// "ERROR (n): " and the message of fatal condition ernum, on one line.
std::string fatal_text(int ernum);

// Clears the screen, evaluates the arguments, runs setup when needed, reads
// the settings, checks the version, opens and indexes the selected log.
// Returns 0 when the log is open, 1 when it can't be opened.
int initialize(int nargs, char** args);

// Reports fatal condition ernum (1 to 5), waits 2000 ms and stops with
// exit status 1.
[[noreturn]] void halt_error(int ernum);
// Closes the log, clears the screen, shows the exit banner and ends the
// program with exit status `error`.
[[noreturn]] void halt_ok();

// The message of the last fatal stop without its colour escapes, for the
// line on standard error after the terminal is restored; empty when none.
const char* fatal_message();

}  // namespace kestravo
