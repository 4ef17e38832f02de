// The program as a whole: start-up, the command loop, and the way out.
#pragma once

#include <string>

#include "driver/run_state.h"

namespace kestravo {

// Start-up and the command loop; leaves only by throwing platform::ProgramExit
// (or platform::EndOfInput when the key input ends, platform::OutOfMemory
// when no scratch block can be had).
[[noreturn]] void program_main(RunState& run, int argc, char** argv);

// Runs the program on the bound console and returns its exit status; a
// fatal stop's message is left in `fatal_message` (else it is emptied). The
// open log is closed on every way out.
int run_program(int argc, char** argv, std::string& fatal_message);

// Draws the help screen of the command keys and waits for a key.
void print_help(bool totals_view);

}  // namespace kestravo
