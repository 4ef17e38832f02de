// SPDX-License-Identifier: MIT
// Terminal descriptions for the tests of the terminal layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_caps.h"

namespace testing_support {

// A terminal whose every control is a readable marker: "<c,r>" moves the
// cursor to a cell, "(+n)" n columns to the right, "{0}" resets the
// attributes, "{b}" bold, "{u}" underline, "{r}" reverse, "{k}" blink,
// "{fN}" and "{gN}" set colours, "{C}" clears, "{E}" blanks to the end of
// the row, "[n]" blanks n cells, "{!}" rings; 16 colours, and clearing
// fills with the terminal's own background.
inline platform::TerminalCaps marker_caps() {
  platform::TerminalCaps caps;
  caps.name = "markers";
  caps.colours = 16;
  caps.attributes_off = "{0}";
  const char* const mode_markers[] = {"{b}", "{u}", "{r}", "{k}"};
  for (unsigned bit = 0; bit < 4; ++bit) caps.mode_on[bit] = mode_markers[bit];
  for (unsigned modes = 0; modes < platform::kVideoModeSets; ++modes) {
    caps.modes_only[modes] = "{0}";
    for (unsigned bit = 0; bit < 4; ++bit)
      if (modes & (1u << bit)) caps.modes_only[modes] += mode_markers[bit];
  }
  caps.clear_all = "{C}";
  caps.ring = "{!}";
  for (int i = 0; i < 16; ++i) caps.foreground[i] = "{f" + std::to_string(i) + "}";
  for (int i = 0; i < 8; ++i) caps.background[i] = "{g" + std::to_string(i) + "}";
  caps.address = [](int col, int row) {
    return "<" + std::to_string(col) + "," + std::to_string(row) + ">";
  };
  for (int n = 1; n < platform::kColumns; ++n) caps.move_right[n] = "(+" + std::to_string(n) + ")";
  return caps;
}

// The marker terminal where clearing fills with the background in force,
// with controls that blank the rest of a row and n cells.
inline platform::TerminalCaps erasing_marker_caps() {
  platform::TerminalCaps caps = marker_caps();
  caps.clears_in_background = true;
  caps.clear_to_eol = "{E}";
  for (int n = 1; n <= platform::kColumns; ++n) caps.erase_cells[n] = "[" + std::to_string(n) + "]";
  return caps;
}

// A terminal that has no controls at all: an update is its glyphs only.
inline platform::TerminalCaps glyphs_only_caps() {
  platform::TerminalCaps caps;
  caps.name = "glyphs";
  return caps;
}

// The terminfo description of a terminal type; the test fails without it.
inline platform::TerminalCaps terminfo_caps(const char* term) {
  platform::TerminalCaps caps;
  std::string problem;
  EXPECT_TRUE(platform::load_terminal_caps(term, -1, caps, problem)) << term << ": " << problem;
  return caps;
}

}  // namespace testing_support
