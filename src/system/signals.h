// SPDX-License-Identifier: MIT
// Signals while the program runs. The handlers only note the signal and
// wake the wait through a pipe; the wait loop does the work. A crash signal
// restores the terminal on the spot, with async-signal-safe calls only, and
// is raised again under its previous disposition so that a core dump or a
// sanitizer report still happens.
#pragma once

#include <termios.h>

#include <string>

namespace platform {

// Installs the handlers (once per process). `job_control` adds Ctrl-Z,
// resume and resize, which matter only on a terminal.
void install_signal_handlers(bool job_control);

// The read end of the wake-up pipe, readable after any noted signal.
int signal_wake_fd();
// Empties the wake-up pipe.
void drain_signal_wakes();

// The first of SIGINT, SIGTERM, SIGHUP, SIGQUIT received, or 0.
int pending_termination();
// Each returns true once per arrival of its signal.
bool take_stop_request();   // SIGTSTP
bool take_continued();      // SIGCONT
bool take_resize();         // SIGWINCH
// True while a stop, resume or resize is noted and not yet taken: long work
// then hands the terminal over at once rather than at its next period.
bool job_control_pending();

// Puts these settings on the terminal fd, again after an interruption;
// false when they could not be set. Async-signal-safe.
bool set_terminal_mode(int fd, const termios& settings);

// Stops the process as SIGTSTP would (the caller has left the terminal);
// returns when it is continued.
void stop_process();

// What a crash must undo on the terminal: these bytes written to out_fd,
// then these settings put back on settings_fd (skipped when it is -1). Held
// in static storage until disarmed.
void arm_crash_restore(int out_fd, const std::string& bytes, int settings_fd,
                       const termios& settings);
// The terminal was restored the ordinary way: a crash has nothing to undo.
void disarm_crash_restore();

}  // namespace platform
