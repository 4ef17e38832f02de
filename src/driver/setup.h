// Setup: writes the settings file KESTRAVO.DAT from the host's CONFIG.DAT and
// STATUS.DAT, and reading it back at start-up.
#pragma once

#include "driver/run_state.h"

namespace kestravo {

// The settings file, beside the host's CONFIG.DAT.
constexpr const char* kSettingsFile = "KESTRAVO.DAT";

// Writes KESTRAVO.DAT aside and renames it into place only after both host
// files were read; throws FatalError 3 or 4 and leaves the old settings
// file untouched when a host file can't be opened, FatalError 6 when the
// new file can't be written or put in place. Sets run.datadir.
void run_setup(RunState& run);

// Reads CONFIG.DAT and STATUS.DAT as setup does and takes the settings for
// this run only, as read_settings would take them from the file setup
// writes; writes nothing. Throws FatalError 3 or 4 as run_setup does.
void read_host_settings(RunState& run);

// Reads KESTRAVO.DAT into run.logdir and run.netver. Returns false when it
// can't be opened.
bool read_settings(RunState& run);

}  // namespace kestravo
