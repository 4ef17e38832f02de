// Setup: writes the settings file KESTRAVO.DAT from the host's CONFIG.DAT and
// STATUS.DAT, and reading it back at start-up.
#pragma once

#include <string>

namespace kestravo {

// Writes KESTRAVO.DAT aside and renames it into place only after both host
// files were read; stops with error 3 or 4 and leaves the old settings file
// untouched when a host file can't be opened. When the new file can't be
// written or renamed, the settings are kept for this run only and
// settings_not_saved() says why.
void run_setup();

// Reads KESTRAVO.DAT (or the settings setup could not save) into logdir and
// netver. Returns false when it can't be opened.
bool read_settings();

// Why the settings setup made in this run were not saved; empty when they
// were, or when setup did not run.
const std::string& settings_not_saved();
void forget_unsaved_settings();

// The line that stops the program before it takes the terminal when the
// settings file is there but no regular file (it is never replaced then);
// empty when all is well.
std::string settings_file_problem();

}  // namespace kestravo
