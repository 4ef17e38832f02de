// SPDX-License-Identifier: MIT
// What the program needs to know about the terminal it draws on, read from
// the terminfo database at start. Every string has been through terminfo's
// own output routine (tputs, at the line speed of the terminal), so padding
// is honoured as the terminal needs it and never reaches it as text. Cursor
// addresses are made when first used; the restore strings are ready in
// advance, so the emergency restore never goes back to terminfo.
#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <string>
#include <vector>

#include "terminal/screen_model.h"

namespace platform {

// A byte sequence a key sends, and the PC scan code it stands for.
struct KeySequence {
  std::string bytes;
  int scan_code;
};

// The video attributes a terminal may have besides colours, as bits.
enum VideoMode : unsigned {
  kBold = 1,
  kUnderline = 2,
  kReverse = 4,
  kBlink = 8,
};
constexpr unsigned kVideoModeSets = 16;

struct TerminalCaps {
  std::string name;
  int colours = 0;  // 0 when the terminal can't set colours

  std::string alt_screen_on, alt_screen_off;  // empty when absent
  std::string keypad_on, keypad_off;
  std::string attributes_off;
  std::string cursor_shown;
  std::string clear_all;     // clears the whole terminal, cursor home
  std::string clear_to_eol;  // blanks from the cursor to the end of the row; may be empty
  std::string ring;          // the bell
  // At the last row, moves the rows up by one (n, index n) with a blank row
  // coming in at the bottom; empty where the terminal has no such control.
  std::string scroll_one;
  std::array<std::string, kRows> scroll_many;
  // Writing the last cell of the last row scrolls the screen: the terminal
  // wraps at once (automatic margins without the deferred wrap).
  bool last_cell_scrolls = false;
  // Clearing fills with the background colour in force (else with the
  // terminal's own default background).
  bool clears_in_background = false;

  // All video attributes off, then those of the set (VideoMode bits) on;
  // composed by the terminal's own sgr where it has one.
  std::array<std::string, kVideoModeSets> modes_only;
  // One video attribute on, the others as they are; index by bit number
  // (bold, underline, reverse, blink); empty where the terminal lacks it.
  std::array<std::string, 4> mode_on;

  // setaf / setab of the terminal colour numbers 0-15 and 0-7.
  std::array<std::string, 16> foreground;
  std::array<std::string, 8> background;
  // Moves of the cursor n columns to the right, n = 1 .. 79 (index n);
  // empty where the terminal has none.
  std::array<std::string, kColumns> move_right;
  // Blanks n cells from the cursor on, the cursor staying (index n); empty
  // where the terminal has no such control.
  std::array<std::string, kColumns + 1> erase_cells;

  // Makes the cursor address of a cell (1-based), asked once per cell.
  std::function<std::string(int col, int row)> address;

  // Keys terminfo knows, in keypad mode.
  std::vector<KeySequence> keys;

  const std::string& move_to(int col, int row) const {  // 1-based
    const int i = (row - 1) * kColumns + (col - 1);
    if (!address_known_[i]) {
      address_cache_[i] = address ? address(col, row) : std::string();
      address_known_[i] = true;
    }
    return address_cache_[i];
  }

 private:
  mutable std::array<std::string, kColumns * kRows> address_cache_;
  mutable std::bitset<kColumns * kRows> address_known_;
};

// Reads the terminfo entry of `term`, for the terminal on `tty_fd` (its line
// speed decides the padding; -1 when there is none). On failure returns
// false with a one-line description of the problem, and sets
// *cannot_place_cursor when the entry exists but can't address the cursor.
bool load_terminal_caps(const std::string& term, int tty_fd, TerminalCaps& caps,
                        std::string& problem, bool* cannot_place_cursor = nullptr);

// The terminal is to show no colours (NO_COLOR): its video attributes
// stand in for them, as on a terminal that has none.
void drop_colours(TerminalCaps& caps);

}  // namespace platform
