// Setup: writes the settings file KESTRAVO.DAT from the host's CONFIG.DAT and
// STATUS.DAT, and reading it back at start-up.
#pragma once

namespace kestravo {

// Writes KESTRAVO.DAT aside and renames it into place only after both host
// files were read; stops with error 3 or 4 and leaves the old settings file
// untouched when a host file can't be opened.
void run_setup();

// Reads KESTRAVO.DAT into logdir and netver. Returns false when it can't be
// opened.
bool read_settings();

}  // namespace kestravo
