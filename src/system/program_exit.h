// SPDX-License-Identifier: MIT
// The ways out of the program, thrown so that the whole run unwinds to one
// place, which restores the terminal exactly once.
#pragma once

namespace platform {

// The program ends with this exit status (halt_ok, or a signal: 128 + n).
struct ProgramExit {
  int status;
};

// The key input has ended: the program stops the orderly way, as Q does.
struct EndOfInput {};

}  // namespace platform
