// SPDX-License-Identifier: MIT
// The state of one run of the program: everything start-up, the command
// loop and the way out share. Each run has its own; nothing outlives it.
#pragma once

#include <string>

#include "driver/log_follow.h"
#include "log/log_index.h"
#include "log/log_pass.h"
#include "log/net_struct.h"
#include "screens/screens.h"
#include "totals/total_struct.h"
#include "totals/totals_in_background.h"

namespace kestravo {

struct RunState {
  LogState log;           // the open log, its index, the selected entry
  net_struct net_log{};   // the current entry: the one parsed last
  total_struct totals{};  // the sums of the open log
  LogPass pass;           // how far the read of the open log summed it
  LogFollow follow;       // the watch of the open log while it may grow
  // The totals of the open log are still to be summed (due_totals.h), on
  // their own thread once `summing` runs.
  bool totals_due = false;
  TotalsInBackground summing;
  char logdir[81] = "";   // log directory: a plain prefix of the log file names
  char datadir[81] = "";  // host data directory, as setup read it (error 4 names it)
  int netver = 0;         // network software version from the settings file
  int error = 0;          // exit status of halt_ok: 0, or 1 after a fatal error
  int total = 0;          // 1 while the totals view is on
  int morenodes = 0;      // 1 when the node pane has nodes beyond the page drawn
  // The message of the last fatal stop without its colour escapes, for the
  // line on standard error after the terminal is restored; empty when none.
  std::string fatal_message;
  int fatal_condition = 0;  // its number, 1 to 5; 0 when none
  // Settings setup could not save serve this run only: the text the
  // settings file would hold, and why it could not be written (empty when
  // it was, or when setup did not run).
  std::string unsaved_settings;
  std::string settings_not_saved;

  // What the screens show now.
  ScreenView view() const {
    return {net_log, totals, log.lognum, log.entrynum, log.has_entries(), total != 0};
  }
};

}  // namespace kestravo
