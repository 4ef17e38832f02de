/*
 * Checks how terminfo entries are turned into TerminalCaps, by loading known terminal types and
 * comparing single fields with the escape sequences those terminals use, and that unsuitable types
 * are refused with a reason.
 */
#include "platform/terminal_caps.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_fixtures.h"

namespace {

// Gives -1 for bytes that are not in the key table, so a missing key fails the comparison.
int scan_code_of(const platform::TerminalCaps& caps, const std::string& bytes) {
  for (const platform::KeySequence& k : caps.keys)
    if (k.bytes == bytes) return k.scan_code;
  return -1;
}

TEST(TerminalCaps, ReadsWhatTheTerminfoEntryHolds) {
  const platform::TerminalCaps caps = testing_support::terminfo_caps("xterm-256color");
  EXPECT_EQ(caps.colours, 256);
  EXPECT_EQ(caps.move_to(1, 1), "\033[1;1H");
  // Callers pass column then row, while the sequence has the row first.
  EXPECT_EQ(caps.move_to(80, 25), "\033[25;80H");
  EXPECT_EQ(caps.foreground[9], "\033[91m");
  EXPECT_EQ(caps.background[4], "\033[44m");
  EXPECT_EQ(caps.blink_on, "\033[5m");
  EXPECT_EQ(caps.alt_screen_on.substr(0, 8), "\033[?1049h");
  EXPECT_FALSE(caps.last_cell_scrolls);
  // Keypad-mode sequences, by scan code.
  EXPECT_EQ(scan_code_of(caps, "\033OA"), 72);
  EXPECT_EQ(scan_code_of(caps, "\033[6~"), 81);
  EXPECT_EQ(scan_code_of(caps, "\033OP"), 59);
  EXPECT_EQ(scan_code_of(caps, "\033[24~"), 134);
}

TEST(TerminalCaps, EightColourTerminalKeepsOnlyEightForegrounds) {
  const platform::TerminalCaps caps = testing_support::terminfo_caps("xterm");
  EXPECT_EQ(caps.colours, 8);
  EXPECT_EQ(caps.foreground[3], "\033[33m");
  // Bright colours have no sequence of their own here; the entry stays empty and bold has to make
  // the difference.
  EXPECT_EQ(caps.foreground[9], "");
  EXPECT_EQ(caps.bold_on, "\033[1m");
}

TEST(TerminalCaps, UnusableTerminalTypesAreRefusedWithAReason) {
  struct Case {
    const char* term;
    const char* problem;
  };
  const Case cases[] = {
      {"no-such-terminal-type", "no terminfo entry for this terminal type"},
      {"dumb", "this terminal type cannot place the cursor"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a reason left by the previous type cannot pass for this one.
    platform::TerminalCaps caps;
    std::string problem;
    EXPECT_FALSE(platform::load_terminal_caps(c.term, caps, problem)) << c.term;
    EXPECT_EQ(problem, c.problem) << c.term;
  }
}

}  // namespace
