// SPDX-License-Identifier: MIT
#include "terminal/terminal_caps.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "terminal/terminal_fixtures.h"

namespace {

using platform::kBlink;
using platform::kBold;
using platform::kReverse;
using platform::kUnderline;

// Looks for an exact match of the whole byte string and takes the first key that has it. The -1
// for no match lets an absent key fail the comparison with its expected scan code.
int scan_code_of(const platform::TerminalCaps& caps, const std::string& bytes) {
  for (const platform::KeySequence& k : caps.keys)
    if (k.bytes == bytes) return k.scan_code;
  return -1;
}

TEST(TerminalCaps, ReadsWhatTheTerminfoEntryHolds) {
  const platform::TerminalCaps caps = testing_support::terminfo_caps("xterm-256color");
  EXPECT_EQ(caps.colours, 256);
  EXPECT_EQ(caps.move_to(1, 1), "\033[1;1H");
  // The arguments are column then row, while the sequence carries row then column, so (80, 25) has
  // to come out as 25;80. The call with (1, 1) could not show a swap.
  EXPECT_EQ(caps.move_to(80, 25), "\033[25;80H");
  EXPECT_EQ(caps.address(1, 40), "\033[40;1H");  // beyond the screen, for what follows it
  // Colours from 8 up use the bright range: 90 + (9 - 8) = 91. The background below is one of the
  // first eight, so it is 40 + 4 = 44.
  EXPECT_EQ(caps.foreground[9], "\033[91m");
  EXPECT_EQ(caps.background[4], "\033[44m");
  // The index is the bit number of the attribute, not its SGR parameter: bit 3 is blink, which the
  // terminal knows as 5.
  EXPECT_EQ(caps.mode_on[3], "\033[5m");
  EXPECT_EQ(caps.clear_to_eol, "\033[K");
  // Indexed by the number of cells to blank, so entry 12 carries a 12 in its sequence.
  EXPECT_EQ(caps.erase_cells[12], "\033[12X");
  EXPECT_TRUE(caps.clears_in_background);
  // Only the first eight bytes are compared, so whatever the entry sends after the switch to the
  // alternate screen may vary.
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
  // A colour the terminal lacks is left as an empty string; it is not folded onto one of the eight
  // it has.
  EXPECT_EQ(caps.foreground[9], "");
  EXPECT_EQ(caps.mode_on[0], "\033[1m");
}

// Video attributes together come from the terminal's own sgr, in one
// sequence, and each alone from its own capability.
TEST(TerminalCaps, VideoAttributesAreComposedByTheTerminal) {
  struct Case {
    const char* term;
    unsigned modes;
    std::string bytes;
  };
  // Each expected string begins with a reset, so it sets exactly the given attributes whatever was
  // on before. The order inside is the terminal's own: reverse and blink on a vt100 give 0;7;5,
  // not ascending numbers.
  const Case cases[] = {
      {"vt100", 0, "\033[m\017"},
      {"vt100", kBold | kUnderline, "\033[0;1;4m\017"},
      {"vt100", kReverse | kBlink, "\033[0;7;5m\017"},
      {"vt220", kBold | kBlink, "\033[0;1;5m\033(B"},
      {"xterm-mono", kUnderline, "\033[m\033[4m"},  // no sgr: one by one
      {"linux", kBold, "\033[0;10;1m\017"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.term << " modes " << c.modes);
    const platform::TerminalCaps caps = testing_support::terminfo_caps(c.term);
    // The attribute bits combined are themselves the index, so every combination has its own ready
    // string.
    EXPECT_EQ(caps.modes_only[c.modes], c.bytes);
  }
}

// Every string the program can send, from every terminal type it is made
// for: terminfo's padding is honoured or dropped, never sent as text.
TEST(TerminalCaps, NoPaddingMarkReachesTheTerminal) {
  for (const char* term : {"vt100", "vt220", "linux", "ansi", "screen", "screen-256color",
                           "tmux-256color", "xterm", "xterm-16color", "xterm-256color",
                           "xterm-mono", "rxvt-unicode", "putty"}) {
    SCOPED_TRACE(term);
    const platform::TerminalCaps caps = testing_support::terminfo_caps(term);
    std::vector<std::string> sent = {caps.alt_screen_on, caps.alt_screen_off, caps.keypad_on,
                                     caps.keypad_off,    caps.attributes_off, caps.cursor_shown,
                                     caps.clear_all,     caps.clear_to_eol,   caps.ring};
    sent.insert(sent.end(), caps.modes_only.begin(), caps.modes_only.end());
    sent.insert(sent.end(), caps.mode_on.begin(), caps.mode_on.end());
    sent.insert(sent.end(), caps.foreground.begin(), caps.foreground.end());
    sent.insert(sent.end(), caps.background.begin(), caps.background.end());
    sent.insert(sent.end(), caps.move_right.begin(), caps.move_right.end());
    sent.insert(sent.end(), caps.erase_cells.begin(), caps.erase_cells.end());
    // A sample of the screen's cells: rows 1, 7, 13 and so on, each with columns 1, 14, 27 and so
    // on.
    for (int row = 1; row <= platform::kRows; row += 6)
      for (int col = 1; col <= platform::kColumns; col += 13) sent.push_back(caps.move_to(col, row));
    // "$<" opens a padding mark in terminfo, so finding it in a string means the mark was left in
    // as text.
    for (const std::string& s : sent) EXPECT_EQ(s.find("$<"), std::string::npos) << s;
    // An empty string has no padding mark either, so this keeps the loop above from passing on
    // strings that were never filled in.
    EXPECT_FALSE(caps.modes_only[kBold | kUnderline].empty());
  }
  // Compared whole, so padding turned into NUL bytes would fail here just as a mark left as text
  // would.
  EXPECT_EQ(testing_support::terminfo_caps("vt100").move_to(10, 5), "\033[5;10H");
}

// Padding a terminal cannot do without is sent as pad bytes, as many as
// the line speed of its terminal needs.
TEST(TerminalCaps, MandatoryPaddingFollowsTheLineSpeed) {
  // Loads the terminal type against a pseudo-terminal set to the given output speed, then counts
  // the NUL bytes in one cursor move. The speed must be set before loading, which gets the slave
  // descriptor to learn it from.
  auto pad_bytes_at = [](speed_t speed) {
    int master = -1, slave = -1;
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfsetospeed(&settings, speed);
    ::tcsetattr(slave, TCSANOW, &settings);
    platform::TerminalCaps caps;
    std::string problem;
    EXPECT_TRUE(platform::load_terminal_caps("vt131", slave, caps, problem)) << problem;
    ::close(master);
    ::close(slave);
    // Both descriptors are closed by now, so the move has to be built from what loading stored in
    // caps.
    const std::string cup = caps.move_to(10, 5);  // \E[5;10H$<5/>
    EXPECT_EQ(cup.substr(0, 7), "\033[5;10H");
    EXPECT_EQ(cup.find("$<"), std::string::npos);
    return std::count(cup.begin(), cup.end(), '\0');
  };
  // The same 5 ms cover more bytes on a faster line: about 24 bits at 4800 baud, but about 192 at
  // 38400. Only the order of the two counts is checked, not how they are rounded.
  const auto slow = pad_bytes_at(B4800);
  const auto fast = pad_bytes_at(B38400);
  EXPECT_GT(fast, slow);
  EXPECT_GT(slow, 0);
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
    // Fresh for each case, so a reason left by the case before can't satisfy the comparison.
    platform::TerminalCaps caps;
    std::string problem;
    // The -1 stands in place of a terminal descriptor: both refusals must come from the type's
    // description alone.
    EXPECT_FALSE(platform::load_terminal_caps(c.term, -1, caps, problem)) << c.term;
    EXPECT_EQ(problem, c.problem) << c.term;
  }
}

}  // namespace
