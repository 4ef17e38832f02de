// SPDX-License-Identifier: MIT
// Descriptors 0, 1 and 2 for the whole run: present from the start, and
// standard output's write errors remembered until exit, where they are
// reported once and make the exit status 1.
#pragma once

namespace platform {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed, so no
// file the program opens later takes its place: a closed standard input
// reads as end of input, a closed standard output or error swallows what is
// written. Call it first thing, before anything opens a file.
void claim_standard_descriptors();

// Records that a write to standard output failed with this errno (the first
// failure is the one reported).
void note_standard_output_failure(int error_number);
bool standard_output_failed();

// Flushes what stdio still holds for standard output. After a
// write error anywhere in the run it says so on standard error and returns 1
// (a status that already reports a failure is kept); else `status`.
int finish_standard_output(int status);

}  // namespace platform
