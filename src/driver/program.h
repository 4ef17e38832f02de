// SPDX-License-Identifier: MIT
// The program as a whole: start-up, the command loop, and the way out.
#pragma once

#include <string>

#include "driver/run_state.h"

namespace kestravo {

// Start-up and the command loop; leaves only by throwing platform::ProgramExit
// (or platform::EndOfInput when the key input ends, platform::OutOfMemory
// when no scratch block can be had).
[[noreturn]] void program_main(RunState& run, int argc, char** argv);

// What a run leaves to be said on standard error once the terminal is
// restored; each is empty when there is nothing to say.
struct RunNotes {
  std::string settings_not_saved;  // why setup's settings served this run only
  std::string fatal_message;       // the line of the fatal stop
  int fatal_condition = 0;         // its number, 0 when none
};

// Runs the program on the bound console and returns its exit status; what it
// leaves to be said is put in `notes`. The open log is closed on every way
// out.
int run_program(int argc, char** argv, RunNotes& notes);

// Draws the help screen of the command keys and waits for a key.
void print_help(bool totals_view);

}  // namespace kestravo
