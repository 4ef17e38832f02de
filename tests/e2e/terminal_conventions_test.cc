// SPDX-License-Identifier: MIT
// What an operator expects of any program on a terminal, on the demo host
// in a pseudo-terminal: NO_COLOR takes the colours away but not the video
// attributes; a terminal that can't place the cursor gets the screens as
// text pages with keys read one at a time; and a reply to G takes the bytes
// typed into it as the console does, a control byte too.
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/tmux_pane.h"
#include "support/scratch_dir.h"

namespace {

using e2e::PtySession;
using e2e::ScreenEmulator;
using e2e::session_environment;

constexpr const char* kPrompt = "Command (";
constexpr const char* kBanner = "     Thank you for using Kestravo 1.001.";

class DemoHost : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::copy_demo_host(dir_.path());
    e2e::run_piped({}, session_environment(), "Q");  // the first run's setup
  }
  static void expect_exit(PtySession& s, int code) {
    const std::optional<int> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.output();
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), code);
    EXPECT_TRUE(e2e::same_settings(s.settings(), s.initial_settings()));
  }
  testing_support::ScratchDir dir_;
};

// The parameters of every SGR sequence in the output.
std::vector<int> sgr_parameters(const std::string& output) {
  // Each ESC [ followed by digits and semicolons and an 'm', searched for
  // from left to right as a pattern search would find them.
  std::vector<std::string> sequences;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at)) {
    const std::size_t from = at + 2;
    const std::size_t end = output.find_first_not_of("0123456789;", from);
    if (end != std::string::npos && output[end] == 'm') {
      sequences.push_back(output.substr(from, end - from));
      at = end + 1;
    } else {
      at += 1;
    }
  }
  std::vector<int> values;
  for (const std::string& params : sequences) {
    std::size_t at = 0;
    while (at <= params.size()) {
      const std::size_t end = params.find(';', at);
      const std::string one = params.substr(at, end == std::string::npos ? end : end - at);
      values.push_back(one.empty() ? 0 : std::stoi(one));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return values;
}

bool is_colour(int p) { return (p >= 30 && p <= 49) || (p >= 90 && p <= 107); }

// The entry view, the help screen (its blinking stars) and the totals.
void walk_screens(PtySession& s) {
  ASSERT_TRUE(s.wait_for_text(kPrompt)) << s.output();
  s.type("?");
  ASSERT_TRUE(s.wait_for_text("Hit a key..."));
  s.type("x");
  ASSERT_TRUE(s.wait_for_text("Command ("));
  s.type("T");
  ASSERT_TRUE(s.wait_for_text("Totals for NETDAT0.LOG"));
  s.type("Q");
}

TEST_F(DemoHost, NoColorSendsNoColourButKeepsTheVideoAttributes) {
  PtySession s({}, session_environment({"NO_COLOR=1"}));
  walk_screens(s);
  expect_exit(s, 0);
  std::set<int> seen;
  for (int p : sgr_parameters(s.output())) {
    EXPECT_FALSE(is_colour(p)) << "colour SGR " << p;
    seen.insert(p);
  }
  EXPECT_TRUE(seen.count(1)) << "bold";
  EXPECT_TRUE(seen.count(4)) << "underline";
  EXPECT_TRUE(seen.count(5)) << "blink";
  // The heading is white: bold and underlined; a label light cyan: plain.
  PtySession again({}, session_environment({"NO_COLOR=1"}));
  ASSERT_TRUE(again.wait_for_text(kPrompt));
  const ScreenEmulator& screen = again.screen();
  const int heading = screen.find_row("Analysis of NETDAT0.LOG");
  ASSERT_GT(heading, 0);
  EXPECT_TRUE(screen.cell(1, heading).bold);
  EXPECT_TRUE(screen.cell(1, heading).underline);
  again.type("Q");
  expect_exit(again, 0);
}

TEST_F(DemoHost, AnEmptyNoColorLeavesTheColours) {
  PtySession s({}, session_environment({"NO_COLOR="}));
  walk_screens(s);
  expect_exit(s, 0);
  bool colour = false;
  for (int p : sgr_parameters(s.output())) colour = colour || is_colour(p);
  EXPECT_TRUE(colour);
}

TEST_F(DemoHost, ADumbTerminalGetsTextPagesAndKeysWithoutEcho) {
  PtySession s({}, session_environment({"TERM=dumb"}));
  auto output_has = [&](const std::string& text) {
    return s.wait_for([&](const ScreenEmulator&) { return s.output().find(text) != std::string::npos; },
                      e2e::kPatienceMs);
  };
  ASSERT_TRUE(output_has("Analysis of NETDAT0.LOG entry number 1:")) << s.output();
  ASSERT_TRUE(output_has(kPrompt));
  const termios during = s.settings();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  // One key, no Enter: the next page.
  s.type("T");
  ASSERT_TRUE(output_has("Totals for NETDAT0.LOG")) << s.output();
  s.type("Q");
  expect_exit(s, 0);
  EXPECT_NE(s.output().find(kBanner), std::string::npos);
  EXPECT_NE(s.output().find("\f"), std::string::npos);
  EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "an escape sequence on a dumb terminal";
  EXPECT_EQ(s.error_output(),
            "kestravo: TERM=dumb: this terminal type cannot place the cursor: writing screens as "
            "text pages; keys are read one at a time without echo\n");
}

TEST_F(DemoHost, ATermOfNoEntryStaysAnError) {
  PtySession s({}, session_environment({"TERM=no-such-terminal-type"}));
  expect_exit(s, 1);
  EXPECT_EQ(s.error_output(), "kestravo: TERM=no-such-terminal-type: no terminfo entry for this terminal type\n");
}

TEST(WithoutAHost, ErrorThreeSaysWhereItLookedAndHowToNameTheHost) {
  testing_support::ScratchDir here;
  testing_support::ScratchDir elsewhere;  // the current directory
  const e2e::PipedRun run = e2e::run_piped({"--dir", here.path()}, session_environment(), "");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
  EXPECT_EQ(run.err, "ERROR (3): Cannot open CONFIG.DAT\n" + e2e::no_host_here_line(here.path()));
  // The screen says no more than before.
  EXPECT_EQ(run.out.find("--dir"), std::string::npos);
}

struct ReplyBytes {
  const char* name;
  std::string typed;  // after G, before Enter
  int entry;          // the entry then shown
  std::string echo;   // the reply's row after the prompt, before Enter
};

TEST_F(DemoHost, AReplyTakesTheBytesTypedAsTheConsoleDoes) {
  // The demo's NETDAT0.LOG has 9 entries.
  const ReplyBytes cases[] = {
      {"digits", "3", 3, "3"},
      {"tab_ends_the_number", "3\t4", 3, "3○4"},
      {"ctrl_a_before_the_number", "\x01" "3", 1, "☺3"},
      {"ctrl_j_is_kept", "\n3", 1, "◙3"},
      {"ctrl_l_is_not_kept", "3\x0c" "4", 9, "34"},
      {"lone_esc_is_kept", "\x1b", 1, "←"},
      {"backspace_removes", "2\b3", 3, "3"},
      {"delete_removes_a_control_byte", "\x01\x7f" "3", 3, "3"},
      {"cursor_key_is_nothing", "\x1b[A2", 2, "2"},
      {"four_bytes_kept_at_most", "\x01\x01\x01\x01" "2", 1, "☺☺☺☺"},
  };
  for (const ReplyBytes& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession s({}, session_environment());
    ASSERT_TRUE(s.wait_for_text(kPrompt)) << s.output();
    s.type("G");
    ASSERT_TRUE(s.wait_for_text("Enter Record Number:"));
    s.type(c.typed);
    const std::string want = "Enter Record Number: " + c.echo;
    ASSERT_TRUE(s.wait_for([&](const ScreenEmulator& screen) { return screen.row(21) == want; },
                           e2e::kPatienceMs))
        << s.screen().row(21);
    s.type("\r");
    const std::string heading = "Analysis of NETDAT0.LOG entry number " + std::to_string(c.entry) + ":";
    ASSERT_TRUE(s.wait_for([&](const ScreenEmulator& screen) { return screen.row(1) == heading; },
                           e2e::kPatienceMs))
        << s.screen().row(1);
    s.type("Q");
    expect_exit(s, 0);
  }
}

}  // namespace
