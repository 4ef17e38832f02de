// Start-up and the two ways out of the program.
#pragma once

namespace kestravo {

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
