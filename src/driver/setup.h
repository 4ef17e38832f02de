// SPDX-License-Identifier: MIT
// Setup: writes the settings file KESTRAVO.DAT from the host's CONFIG.DAT and
// STATUS.DAT, and reading it back at start-up.
#pragma once

#include <string>

#include "driver/run_state.h"

namespace kestravo {

// The settings file, beside the host's CONFIG.DAT.
constexpr const char* kSettingsFile = "KESTRAVO.DAT";

// What setup does with the settings it reads from the host's files: save
// them in the settings file, or keep them for this run only and write
// nothing (the runs that write the log for scripts and mail).
enum class SettingsUse { kSave, kThisRunOnly };

// Writes KESTRAVO.DAT aside and renames it into place only after both host
// files were read; throws FatalError 3 or 4 and leaves the old settings
// file untouched when a host file can't be opened. When the new file can't
// be written or renamed, the settings are kept in run.unsaved_settings for
// this run only and run.settings_not_saved says why. With kThisRunOnly the
// settings go to run.unsaved_settings alone. Sets run.datadir.
void run_setup(RunState& run, SettingsUse use = SettingsUse::kSave);

// Reads KESTRAVO.DAT, or the settings setup could not save, into run.logdir
// and run.netver. Returns false when it can't be opened.
bool read_settings(RunState& run);

// The line that stops the program before it takes the terminal when the
// settings file is there but no regular file (it is never replaced then);
// empty when all is well.
std::string settings_file_problem();

}  // namespace kestravo
