// SPDX-License-Identifier: MIT
// The built program in a tmux pane: a real terminal emulator, with TERM set
// inside the pane to the terminal type under test. The pane runs a plain
// shell command, which records what the program leaves behind in files of
// the working directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e/screen_emulator.h"

namespace e2e {

// Copies the demo host into a directory.
void copy_demo_host(const std::string& dir);

// Quotes a text for the shell.
std::string shell_quoted(const std::string& text);

class TmuxPane {
 public:
  // Starts `command` (run by sh in `dir`) in a pane of cols x rows.
  TmuxPane(const std::string& dir, const std::string& command, int cols = 80, int rows = 25);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Types the bytes as they stand.
  void type(const std::string& keys);
  // Presses a key by its tmux name (Enter, C-c).
  void press(const std::string& key);
  // The pane's rows as text, trailing blanks removed.
  std::vector<std::string> rows();
  // The pane's text including what has scrolled off into its history.
  std::string history();
  // The pane's cells with their colours and attributes.
  ScreenEmulator cells();
  // A format of tmux's about the pane ("#{alternate_on}", "#{cursor_y}").
  std::string show(const std::string& format);
  // The process id of the pane's shell.
  int shell_pid();

 private:
  std::string tmux(const std::string& args);
  std::string socket_;
  int cols_;
  int rows_;
};

// Tries `done` every 25 ms until it holds or `seconds` have passed (waits
// are generous: CI machines are loaded).
bool wait_until(const std::function<bool()>& done, int seconds = 20);

}  // namespace e2e
