// The program as a whole: start-up, the command loop, and the way out.
#pragma once

namespace kestravo {

// Start-up and the command loop; leaves only by throwing platform::ProgramExit
// (or platform::EndOfInput when the key input ends).
[[noreturn]] void program_main(int argc, char** argv);

// Runs the program on the devices the console is attached to and returns its
// exit status. The open log is closed on every way out.
int run_program(int argc, char** argv);

// Draws the help screen of the command keys and waits for a key.
void print_help();

}  // namespace kestravo
