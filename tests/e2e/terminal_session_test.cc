// SPDX-License-Identifier: MIT
// The program in a real pseudo-terminal of 80 x 25: what the user sees, and
// that the terminal is left as it was found on every way out.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

using e2e::PtySession;
using e2e::same_settings;
using e2e::session_environment;

constexpr const char* kPrompt = "Command (";
constexpr const char* kBanner = "     Thank you for using Kestravo 1.001.";

// Two entries, each starting with its '=' header line.
const std::string kLog =
    "=12/22/24 19:30:05 T   1234 Snt   12Rcvd   34                      Kestnet\n"
    "-Connected at 9600 baud\n"
    "\n"
    "=12/22/24 20:01:44 F     77 Snt    3Rcvd    5                      Kestnet\n"
    "-Connected at 2400 baud\n";

class OnTheTerminal : public ::testing::Test {
 protected:
  OnTheTerminal() { testing_support::write_host(dir, "LOGS/", "DATA/", 32, kLog); }

  // Waits for the prompt of the command loop.
  static void reach_prompt(PtySession& s) {
    ASSERT_TRUE(s.wait_for_text(kPrompt)) << s.output();
    ASSERT_TRUE(s.screen().alternate());
  }
  static void reach_prompt_without_alternate(PtySession& s) {
    ASSERT_TRUE(s.wait_for_text(kPrompt)) << s.output();
    ASSERT_FALSE(s.screen().alternate());
  }
  // The program ended with this exit status, and the terminal is as it was.
  static void expect_clean_exit(PtySession& s, int code) {
    const std::optional<int> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), code);
    EXPECT_TRUE(same_settings(s.settings(), s.initial_settings()));
    EXPECT_FALSE(s.screen().alternate());
  }

  testing_support::ScratchDir dir;
};

// The column (1-based) where text starts in a row of plain ASCII.
int column_of(const PtySession& s, int row, const std::string& text) {
  return static_cast<int>(s.screen().row(row).find(text)) + 1;
}

TEST_F(OnTheTerminal, QuitLeavesTheBannerAndTheSettingsAsTheyWere) {
  PtySession s({}, session_environment());
  reach_prompt(s);
  const termios during = s.settings();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_FALSE(same_settings(during, s.initial_settings()));

  s.type("q");
  expect_clean_exit(s, 0);
  EXPECT_EQ(s.screen().normal_row(1), kBanner);
  EXPECT_EQ(s.error_output(), "");
}

// How often a byte sequence occurs in the program's output.
int times(const std::string& output, const std::string& bytes) {
  int n = 0;
  for (std::size_t at = output.find(bytes); at != std::string::npos; at = output.find(bytes, at + 1))
    ++n;
  return n;
}

TEST_F(OnTheTerminal, TheBannerKeepsItsColours) {
  // The words keep the colour the prompt left in force, white; the name is
  // light cyan, the '.' light grey.
  struct Case {
    const char* term;
    int words_fg, name_fg;
    bool bright_by_bold;
  };
  const Case cases[] = {
      {"xterm-256color", 15, 14, false},
      {"xterm", 7, 6, true},
      {"linux", 7, 6, true},  // the same, without an alternate screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtySession s({}, session_environment({std::string("TERM=") + c.term}));
    ASSERT_TRUE(s.wait_for_text(kPrompt)) << s.output();
    s.type("q");
    expect_clean_exit(s, 0);
    ASSERT_EQ(s.screen().normal_row(1), kBanner);
    const int name = column_of(s, 1, "Kestravo");
    const e2e::EmulatedCell& words = s.screen().cell(column_of(s, 1, "Thank"), 1);
    const e2e::EmulatedCell& kestravo = s.screen().cell(name, 1);
    const e2e::EmulatedCell& dot = s.screen().cell(name + 14, 1);
    EXPECT_EQ(dot.glyph, ".");
    EXPECT_EQ(words.fg, c.words_fg);
    EXPECT_EQ(words.bold, c.bright_by_bold);
    EXPECT_EQ(kestravo.fg, c.name_fg);
    EXPECT_EQ(kestravo.bold, c.bright_by_bold);
    EXPECT_EQ(dot.fg, 7);
    EXPECT_FALSE(dot.bold);
    EXPECT_EQ(kestravo.bg, 0);
    // Nothing of the banner's colours is left in force for the shell.
    const std::string after = s.output().substr(s.output().rfind('.'));
    EXPECT_NE(after.find("\033[m"), std::string::npos) << "after the banner: " << after;
  }
}

// The keys end before Q, with the screen on the terminal: the program
// ends as after Q, and leaves the terminal as Q does.
TEST_F(OnTheTerminal, KeyInputThatEndsLeavesTheTerminalAsQuitDoes) {
  dir.write("keys.txt", "]M");
  const std::string keys_file = dir.path() + "/keys.txt";
  struct Case {
    const char* name;
    e2e::KeyInput keys;
  };
  const Case cases[] = {
      {"/dev/null", {e2e::KeyInput::kFile, "/dev/null"}},
      {"a pipe", {e2e::KeyInput::kPipe, "]"}},
      {"a file of keys", {e2e::KeyInput::kFile, keys_file}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession s({}, session_environment(), 80, 25, c.keys);
    expect_clean_exit(s, 0);
    EXPECT_EQ(times(s.output(), "\033[?1049h"), 1) << "the alternate screen entered once";
    EXPECT_EQ(times(s.output(), "\033[?1049l"), 1) << "and left once";
    EXPECT_EQ(times(s.output(), "\033[?1h\033="), 1) << "keypad mode on";
    EXPECT_EQ(times(s.output(), "\033[?1l\033>"), 1) << "and off";
    EXPECT_LT(s.output().rfind("\033[?1h"), s.output().rfind("\033[?1049l"));
    EXPECT_EQ(s.screen().normal_row(1), kBanner);
    EXPECT_EQ(s.error_output(), "");
  }
}

// Without an alternate screen, the program's screen is the terminal's own:
// every way out leaves it there once, with the cursor on the line below.
TEST_F(OnTheTerminal, WithoutAnAlternateScreenTheLastScreenStaysOnce) {
  struct Case {
    const char* term;
    const char* way_out;
    std::function<void(PtySession&)> act;
    int status;
    const char* last_row_text;  // the text of the last row that shows anything
  };
  const Case cases[] = {
      {"linux", "Q", [](PtySession& s) { s.type("q"); }, 0, kBanner},
      {"ansi", "Q", [](PtySession& s) { s.type("q"); }, 0, kBanner},
      {"vt100", "Q", [](PtySession& s) { s.type("q"); }, 0, kBanner},
      {"linux", "SIGINT", [](PtySession& s) { s.signal(SIGINT); }, 128 + SIGINT, kPrompt},
      {"vt100", "Ctrl-C", [](PtySession& s) { s.type("\003"); }, 128 + SIGINT, kPrompt},
      {"ansi", "SIGTERM", [](PtySession& s) { s.signal(SIGTERM); }, 128 + SIGTERM, kPrompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ", " + c.way_out);
    PtySession s({}, session_environment({std::string("TERM=") + c.term}));
    ASSERT_TRUE(s.wait_for_text(kPrompt)) << s.output();
    const std::string shown = s.screen().row(1);
    c.act(s);
    expect_clean_exit(s, c.status);
    const int row = s.screen().find_row(c.last_row_text);
    ASSERT_NE(row, 0) << s.screen().row(1) << "\n" << s.screen().row(2);
    EXPECT_EQ(s.screen().count_rows(c.last_row_text), 1);
    if (c.status != 0) {
      EXPECT_EQ(s.screen().count_rows(shown), 1) << shown;
    }
    for (int r = row + 1; r <= 25; ++r) EXPECT_EQ(s.screen().row(r), "") << "row " << r;
    EXPECT_EQ(s.screen().cursor_row(), row + 1);
    EXPECT_EQ(s.screen().cursor_col(), 1);
  }
}

TEST_F(OnTheTerminal, ThePromptInThePcPalette) {
  struct Case {
    const char* term;
    int word_fg, key_fg;  // terminal colours of "Command" and of "Q"
    bool bold;            // bright colours by bold, on 8 colours
  };
  const Case cases[] = {
      {"xterm-256color", 11, 14, false},  // SGR 93, 96
      {"xterm", 3, 6, true},              // bold + SGR 33, 36
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtySession s({}, session_environment({std::string("TERM=") + c.term}));
    reach_prompt(s);
    const int row = s.screen().find_row(kPrompt);
    const int col = column_of(s, row, kPrompt);
    const e2e::EmulatedCell& word = s.screen().cell(col, row);
    const e2e::EmulatedCell& key = s.screen().cell(col + 9, row);
    EXPECT_EQ(key.glyph, "Q");
    EXPECT_EQ(word.fg, c.word_fg);
    EXPECT_EQ(key.fg, c.key_fg);
    EXPECT_EQ(word.bold, c.bold);
    EXPECT_EQ(word.bg, 0);  // its own black, not the terminal's default
    EXPECT_FALSE(word.blink);
    s.type("Q");
    expect_clean_exit(s, 0);
  }
}

TEST_F(OnTheTerminal, CursorAndFunctionKeysArriveAsTheirScanCodes) {
  // PgDn sends 0 and 81, and 81 is the letter Q.
  PtySession s({}, session_environment());
  reach_prompt(s);
  s.type("\033[6~");
  expect_clean_exit(s, 0);
  EXPECT_EQ(s.screen().normal_row(1), kBanner);
}

TEST_F(OnTheTerminal, AnUnknownEscapeSequenceIsNoCommandLetter) {
  PtySession s({}, session_environment());
  reach_prompt(s);
  s.type("\033[1;5Q\033q");  // Ctrl-F2 and Alt-q
  EXPECT_TRUE(s.still_running_after(600));
  s.type("q");
  expect_clean_exit(s, 0);
}

TEST_F(OnTheTerminal, SignalsEndTheProgramWithTheirStatus) {
  struct Case {
    const char* name;
    std::function<void(PtySession&)> act;
    int status;
  };
  const Case cases[] = {
      {"Ctrl-C", [](PtySession& s) { s.type("\003"); }, 128 + SIGINT},
      {"Ctrl-\\", [](PtySession& s) { s.type("\034"); }, 128 + SIGQUIT},
      {"SIGINT", [](PtySession& s) { s.signal(SIGINT); }, 128 + SIGINT},
      {"SIGTERM", [](PtySession& s) { s.signal(SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", [](PtySession& s) { s.signal(SIGHUP); }, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession s({}, session_environment());
    reach_prompt(s);
    c.act(s);
    expect_clean_exit(s, c.status);
  }
}

TEST_F(OnTheTerminal, ACrashRestoresTheTerminalAndStillCrashes) {
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s({}, session_environment());
    reach_prompt(s);
    s.signal(sig);
    const std::optional<int> status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    // Killed by the signal itself, or a sanitizer reported it and exited.
    const bool by_signal = WIFSIGNALED(*status) && WTERMSIG(*status) == sig;
    const bool by_sanitizer = WIFEXITED(*status) && WEXITSTATUS(*status) != 0 &&
                              s.error_output().find("Sanitizer") != std::string::npos;
    EXPECT_TRUE(by_signal || by_sanitizer) << "wait status " << *status;
    EXPECT_TRUE(same_settings(s.settings(), s.initial_settings()));
    EXPECT_FALSE(s.screen().alternate());
  }
}

TEST_F(OnTheTerminal, ACrashWithoutAnAlternateScreenLeavesTheCursorBelowTheScreen) {
  PtySession s({}, session_environment({"TERM=linux"}));
  reach_prompt_without_alternate(s);
  const int prompt_row = s.screen().find_row(kPrompt);
  s.signal(SIGSEGV);
  ASSERT_TRUE(s.wait_exit().has_value());
  EXPECT_TRUE(same_settings(s.settings(), s.initial_settings()));
  EXPECT_EQ(s.screen().count_rows(kPrompt), 1);
  EXPECT_EQ(s.screen().cursor_row(), prompt_row + 1);
  EXPECT_EQ(s.screen().cursor_col(), 1);
}

TEST_F(OnTheTerminal, CtrlZSuspendsWithTheTerminalRestoredAndResumeRepaints) {
  PtySession s({}, session_environment());
  reach_prompt(s);
  s.type("\032");
  ASSERT_TRUE(s.wait_stopped());
  EXPECT_TRUE(same_settings(s.settings(), s.initial_settings()));
  EXPECT_FALSE(s.screen().alternate());

  s.signal(SIGCONT);
  // The alternate screen starts empty: the prompt is there again only
  // because the whole screen was repainted.
  ASSERT_TRUE(s.wait_for([](const e2e::ScreenEmulator& e) {
    return e.alternate() && e.find_row(kPrompt) != 0;
  }, e2e::kPatienceMs));
  EXPECT_FALSE(same_settings(s.settings(), s.initial_settings()));
  s.type("q");
  expect_clean_exit(s, 0);
}

TEST_F(OnTheTerminal, ATooSmallTerminalShowsANoticeUntilThereIsRoom) {
  PtySession s({}, session_environment());
  reach_prompt(s);
  s.resize(70, 20);
  ASSERT_TRUE(s.wait_for_text("needs a terminal of 80 x 21 characters; this one is 70 x 20"));
  EXPECT_NE(s.screen().find_row("Make it larger to go on, or press Q to quit."), 0);
  EXPECT_EQ(s.screen().find_row(kPrompt), 0);
  // Keys typed at the notice are dropped: ] would move on to entry 2.
  s.type("]");
  EXPECT_TRUE(s.still_running_after(300));
  s.resize(100, 30);
  ASSERT_TRUE(s.wait_for_text(kPrompt));
  EXPECT_NE(s.screen().find_row("entry number 1:"), 0);
  s.type("q");
  expect_clean_exit(s, 0);
}

TEST_F(OnTheTerminal, QAtTheNoticeOfATooSmallTerminalQuitsWithStatusZero) {
  for (const char* key : {"Q", "q"}) {
    SCOPED_TRACE(key);
    PtySession s({}, session_environment());
    reach_prompt(s);
    s.resize(80, 20);
    ASSERT_TRUE(s.wait_for_text("this one is 80 x 20"));
    s.type(key);
    expect_clean_exit(s, 0);
    EXPECT_TRUE(same_settings(s.settings(), s.initial_settings()));
  }
}

TEST_F(OnTheTerminal, ASignalAtATooSmallTerminalStillLeavesTheLastScreen) {
  for (const char* term : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(term);
    PtySession s({}, session_environment({std::string("TERM=") + term}));
    ASSERT_TRUE(s.wait_for_text(kPrompt)) << s.output();
    s.resize(70, 20);
    ASSERT_TRUE(s.wait_for_text("this one is 70 x 20"));
    s.signal(SIGTERM);
    expect_clean_exit(s, 128 + SIGTERM);
    // Its 20 rows and the line below fill the 20 rows of the terminal: the
    // top row has scrolled away.
    EXPECT_EQ(s.screen().count_rows(kPrompt), 1);
    EXPECT_EQ(s.screen().cursor_row(), 20);
    EXPECT_EQ(s.screen().row(20), "");
  }
}

TEST_F(OnTheTerminal, AVanishedTerminalEndsTheProgramAtOnce) {
  PtySession s({}, session_environment());
  reach_prompt(s);
  s.hang_up();
  const std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << "the program kept running on a dead terminal";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(OnTheTerminalWithoutAHost, AFatalErrorStaysVisibleAndEndsWithStatusOne) {
  testing_support::ScratchDir empty;
  PtySession s({}, session_environment());
  ASSERT_TRUE(s.wait_for_text("ERROR (3): Cannot open CONFIG.DAT")) << s.output();
  const int row = s.screen().find_row("ERROR (3)");
  const e2e::EmulatedCell& e = s.screen().cell(column_of(s, row, "ERROR"), row);
  EXPECT_EQ(e.fg, 9);  // light red
  EXPECT_TRUE(e.blink);
  const std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_TRUE(same_settings(s.settings(), s.initial_settings()));
  EXPECT_EQ(s.screen().normal_row(1), kBanner);
  EXPECT_EQ(s.error_output(), "ERROR (3): Cannot open CONFIG.DAT\n" + e2e::no_host_here_line());
}

TEST(OnTheTerminalWithoutAHost, AFatalErrorWithoutAnAlternateScreenLeavesTheBannerOnce) {
  testing_support::ScratchDir empty;
  PtySession s({}, session_environment({"TERM=linux"}));
  ASSERT_TRUE(s.wait_for_text("ERROR (3): Cannot open CONFIG.DAT")) << s.output();
  const std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(s.screen().row(1), kBanner);
  EXPECT_EQ(s.screen().count_rows("Thank you"), 1);
  EXPECT_EQ(s.screen().count_rows("ERROR"), 0);  // the banner's screen replaced it
  EXPECT_EQ(s.screen().cursor_row(), 2);
  EXPECT_TRUE(same_settings(s.settings(), s.initial_settings()));
}

TEST(OnTheTerminalWithoutAHost, BytesFromTheSettingsNeverActOnTheTerminal) {
  struct Case {
    const char* lang;
    std::string shown;
  };
  const Case cases[] = {
      {"LANG=C.UTF-8", "\u2190[2J\u2190]0;owned\u2554X/NETDAT0.LOG"},
      {"LANG=C", "<[2J<]0;owned+X/NETDAT0.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    testing_support::ScratchDir dir;
    // A log directory holding escape sequences and a bell, which rings; the
    // log isn't there (error 2).
    dir.write("KESTRAVO.DAT", "\n\033[2J\033]0;owned\007\xC9X/\n32\n");
    PtySession s({}, session_environment({c.lang}));
    // The whole line and its bell: a frame may reach the pty in pieces.
    ASSERT_TRUE(s.wait_for(
        [&](const e2e::ScreenEmulator& e) { return e.find_row(c.shown) != 0 && e.bells() >= 1; },
        e2e::kPatienceMs))
        << s.output();
    const int row = s.screen().find_row("Cannot open");
    EXPECT_NE(s.screen().row(row).find(c.shown), std::string::npos) << s.screen().row(row);
    EXPECT_EQ(s.output().find("\033]0;owned"), std::string::npos);
    EXPECT_EQ(s.screen().bells(), 1);
    ASSERT_TRUE(s.wait_exit().has_value());
    EXPECT_EQ(s.error_output(), "ERROR (2): Cannot open ?[2J?]0;owned?\xC9X/NETDAT0.LOG\n");
    if (std::string(c.lang) == "LANG=C") {
      for (char ch : s.output()) {
        EXPECT_EQ(static_cast<unsigned char>(ch) & 0x80, 0);
      }
    }
  }
}

}  // namespace
