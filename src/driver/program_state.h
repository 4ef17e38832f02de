// The program-wide state of the driver.
#pragma once

namespace kestravo {

extern int error;       // exit status of halt_ok: 0, or 1 after a fatal error
extern char logdir[81]; // log directory: a plain prefix of the log file names
extern char datadir[81];  // host data directory, as setup read it (error 4 names it)
extern int netver;      // network software version from the settings file
extern int total;       // 1 while the totals view is on
extern int morenodes;   // 1 when the node pane has nodes beyond the page drawn

// Puts every global of the program back to its value at load (tests run the
// program many times in one process).
void reset_program_state();

}  // namespace kestravo
