// Setup: writes the settings file KESTRAVO.DAT from the host's CONFIG.DAT and
// STATUS.DAT, and reading it back at start-up.
#pragma once

namespace kestravo {

// The settings as setup reads them from the host's files.
struct HostSettings {
  // The log directory must fit, with its newline, one 80-character line of
  // the settings file.
  char logdir[80];
  int version;
};

// Reads CONFIG.DAT and STATUS.DAT (setting datadir); returns 0, or the fatal
// error (3 or 4) of the host file that can't be opened.
int read_host_settings(HostSettings& settings);

// Takes settings read from the host's files for this run only, as
// read_settings would take them from a settings file setup wrote.
void use_host_settings(const HostSettings& settings);

// Writes KESTRAVO.DAT aside and renames it into place only after both host
// files were read; stops with error 3 or 4 and leaves the old settings file
// untouched when a host file can't be opened.
void run_setup();

// Reads KESTRAVO.DAT into logdir and netver. Returns false when it can't be
// opened.
bool read_settings();

}  // namespace kestravo
