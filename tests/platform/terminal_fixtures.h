// Terminal descriptions for the tests of the terminal layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_caps.h"

namespace testing_support {

// A terminal whose every control is a readable marker: "<c,r>" moves the
// cursor to a cell, "(+n)" n columns to the right, "{0}" resets the attributes, "{b}" bold, "{k}" blink, "{fN}" and
// "{gN}" set colours, "{C}" clears, "{!}" rings; 16 colours.
inline platform::TerminalCaps marker_caps() {
  platform::TerminalCaps caps;
  caps.name = "markers";
  caps.colours = 16;
  caps.attributes_off = "{0}";
  caps.bold_on = "{b}";
  caps.blink_on = "{k}";
  caps.clear_all = "{C}";
  caps.ring = "{!}";
  for (int i = 0; i < 16; ++i) caps.foreground[i] = "{f" + std::to_string(i) + "}";
  for (int i = 0; i < 8; ++i) caps.background[i] = "{g" + std::to_string(i) + "}";
  for (int row = 1; row <= platform::kRows; ++row)
    for (int col = 1; col <= platform::kColumns; ++col)
      caps.cursor_at[(row - 1) * platform::kColumns + (col - 1)] =
          "<" + std::to_string(col) + "," + std::to_string(row) + ">";
  for (int n = 1; n < platform::kColumns; ++n) caps.move_right[n] = "(+" + std::to_string(n) + ")";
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
  EXPECT_TRUE(platform::load_terminal_caps(term, caps, problem)) << term << ": " << problem;
  return caps;
}

}  // namespace testing_support
