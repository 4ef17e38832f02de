// What the program needs to know about the terminal it draws on, read from
// the terminfo database once at start. Every string is expanded in advance,
// so drawing and the emergency restore never go back to terminfo.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/screen_model.h"

namespace platform {

// A byte sequence a key sends, and the PC scan code it stands for.
struct KeySequence {
  std::string bytes;
  int scan_code;
};

struct TerminalCaps {
  std::string name;
  int colours = 0;  // 0 when the terminal can't set colours

  std::string alt_screen_on, alt_screen_off;  // empty when absent
  std::string keypad_on, keypad_off;
  std::string attributes_off, bold_on, blink_on;
  std::string cursor_shown;
  std::string clear_all;  // clears the whole terminal, cursor home
  std::string ring;       // the bell
  // Writing the last cell of the last row scrolls the screen: the terminal
  // wraps at once (automatic margins without the deferred wrap).
  bool last_cell_scrolls = false;

  // setaf / setab of the terminal colour numbers 0-15 and 0-7.
  std::array<std::string, 16> foreground;
  std::array<std::string, 8> background;
  // Cursor addresses of every cell of the 80 x 25 screen.
  std::array<std::string, kColumns * kRows> cursor_at;
  // Moves of the cursor n columns to the right, n = 1 .. 79 (index n);
  // empty where the terminal has none.
  std::array<std::string, kColumns> move_right;

  // Keys terminfo knows, in keypad mode.
  std::vector<KeySequence> keys;

  const std::string& move_to(int col, int row) const {  // 1-based
    return cursor_at[(row - 1) * kColumns + (col - 1)];
  }
};

// Reads the terminfo entry of `term`. On failure returns false with a
// one-line description of the problem.
bool load_terminal_caps(const std::string& term, TerminalCaps& caps, std::string& problem);

}  // namespace platform
