// SPDX-License-Identifier: MIT
// A session on the demo host in a real terminal emulator (a tmux pane) for
// every terminal type operators use, with TERM set inside the pane: each
// screen's text must be the program's own (its transcript), and its colours
// those of the PC palette as that terminal can show them, taken from the
// same session on an xterm-256color; every way out leaves the last screen
// once, below it the cursor, and the terminal's settings as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/tmux_pane.h"
#include "support/scratch_dir.h"

namespace {

using e2e::EmulatedCell;
using e2e::ScreenEmulator;

// What the terminal type can show.
enum class Palette { kSixteen, kEight, kNone };

struct TerminalType {
  const char* term;
  Palette palette;
  bool alternate_screen;
  bool blinks = true;  // else blinking text is in reverse video
};

void PrintTo(const TerminalType& type, std::ostream* out) { *out << type.term; }

const TerminalType kTerminalTypes[] = {
    {"vt100", Palette::kNone, false},
    {"vt220", Palette::kNone, false},
    {"linux", Palette::kEight, false},
    {"ansi", Palette::kEight, false},
    {"screen", Palette::kEight, true},
    {"screen-256color", Palette::kSixteen, true},
    {"tmux-256color", Palette::kSixteen, true},
    {"xterm", Palette::kEight, true},
    {"xterm-16color", Palette::kSixteen, true},
    {"xterm-256color", Palette::kSixteen, true},
    {"xterm-mono", Palette::kNone, true, false},
    {"rxvt-unicode", Palette::kSixteen, true},
    {"putty", Palette::kEight, true},
};

// From the first entry: more nodes, files, sub requests, the next entry and
// its errors, totals, help; each detail screen is left by a key.
const std::string kKeys = "MFxRx]ExTT?xQ";
constexpr const char* kBanner = "     Thank you for using Kestravo 1.001.";
constexpr const char* kFirstHeading = "Analysis of NETDAT0.LOG entry number 1:";

using e2e::Page;

// The transcript's pages: the screen at each wait for a key, then at exit.
std::vector<Page> transcript_pages(const std::string& keys) { return e2e::transcript_pages({}, keys); }

Page emulated_rows(const ScreenEmulator& screen) {
  Page rows;
  for (int r = 1; r <= 25; ++r) rows.push_back(screen.row(r));
  return rows;
}

std::string shown(const Page& page) {
  std::string text;
  for (const std::string& row : page) text += "|" + row + "\n";
  return text;
}

// The PC colour (0-15) of a terminal colour of the 16-colour palette.
int pc_colour(int terminal) {
  static constexpr int kPcOfTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcOfTerminal[terminal & 7] + (terminal >= 8 ? 8 : 0);
}

// What a cell of the reference (xterm-256color, the PC palette exactly)
// looks like on a terminal with this palette. Without colours: white is
// bold and underlined, yellow underlined, the other bright colours bold;
// a background other than black is reverse video. Blanks show only their
// background.
EmulatedCell expected_look(const EmulatedCell& ref, const TerminalType& type) {
  const Palette palette = type.palette;
  EmulatedCell want;
  want.glyph = ref.glyph;
  const bool blank = ref.glyph == " ";
  switch (palette) {
    case Palette::kSixteen:
      want.fg = ref.fg;
      want.bg = ref.bg;
      break;
    case Palette::kEight:
      want.fg = ref.fg & 7;
      want.bg = ref.bg;
      want.bold = ref.fg >= 8;
      break;
    case Palette::kNone: {
      const int pc = pc_colour(ref.fg);
      want.bold = pc == 15 || pc == 12 || pc == 9 || pc == 10 || pc == 13;
      want.underline = !blank && (pc == 15 || pc == 14);
      want.reverse = ref.bg > 0;
      break;
    }
  }
  want.blink = ref.blink && type.blinks;
  want.reverse = want.reverse || (ref.blink && !type.blinks);
  return want;
}

// The differences that show, or "" when there are none.
std::string look_difference(const EmulatedCell& got, const EmulatedCell& want) {
  std::ostringstream out;
  const bool blank = want.glyph == " ";
  if (got.glyph != want.glyph) out << " glyph " << got.glyph << " for " << want.glyph;
  if (!blank && got.fg != want.fg) out << " fg " << got.fg << " for " << want.fg;
  // tmux does not report the background of cells a clear has filled: a
  // blank may show the default where black is wanted.
  const bool black_blank = blank && want.bg == 0 && got.bg == -1;
  if (got.bg != want.bg && !black_blank) out << " bg " << got.bg << " for " << want.bg;
  if (!blank && got.bold != want.bold) out << " bold " << got.bold;
  if (!blank && got.blink != want.blink) out << " blink " << got.blink;
  if (got.underline != want.underline) out << " underline " << got.underline;
  if (got.reverse != want.reverse) out << " reverse " << got.reverse;
  return out.str();
}

int times_in(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class OnEveryTerminalType : public ::testing::TestWithParam<TerminalType> {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    e2e::copy_demo_host(dir_.path());
    e2e::run_piped({}, e2e::session_environment(), "Q");  // the first run's setup
  }

  // The program in a pane with TERM set there, between two records of the
  // terminal's settings; its exit status goes to a file.
  std::unique_ptr<e2e::TmuxPane> start() {
    const std::string program = "LC_ALL=C.UTF-8 TERM=" + std::string(GetParam().term) + " " +
                                e2e::shell_quoted(KESTRAVO_BINARY);
    return std::make_unique<e2e::TmuxPane>(
        dir_.path(), "stty -g > stty-before; " + program +
                         "; echo $? > exit-status; stty -g > stty-after; exec sleep 600");
  }

  std::string exit_status() {
    std::string status;
    e2e::wait_until([&] {
      status = dir_.read("exit-status");
      return !status.empty() && status.back() == '\n' && !dir_.read("stty-after").empty();
    });
    return status.empty() ? status : status.substr(0, status.size() - 1);
  }

  // After the program: the terminal as it was, the normal screen showing
  // `last` once, from the top, and the cursor on the line below it.
  void expect_left_with(e2e::TmuxPane& pane, const Page& last, const std::string& once) {
    EXPECT_EQ(dir_.read("stty-after"), dir_.read("stty-before"));
    EXPECT_EQ(pane.show("#{alternate_on}"), "0");
    EXPECT_EQ(times_in(pane.history(), once), 1) << pane.history();
    std::size_t used = last.size();
    while (used > 0 && last[used - 1].empty()) --used;
    const Page rows = pane.rows();
    EXPECT_EQ(Page(rows.begin(), rows.begin() + used), Page(last.begin(), last.begin() + used))
        << shown(rows);
    EXPECT_EQ(pane.show("#{cursor_y}"), std::to_string(used)) << pane.history();
    EXPECT_EQ(pane.show("#{cursor_x}"), "0");
  }

  testing_support::ScratchDir dir_;
};

TEST_P(OnEveryTerminalType, ScreensColoursAndEveryWayOut) {
  const TerminalType& type = GetParam();
  const std::vector<Page> pages = transcript_pages(kKeys);
  ASSERT_EQ(pages.size(), kKeys.size() + 1);
  ASSERT_EQ(pages.back().front(), kBanner);

  // The colours of each screen, from a session on an xterm-256color.
  std::vector<ScreenEmulator> reference;
  {
    e2e::PtySession ref({}, e2e::session_environment());
    for (std::size_t step = 0; step < kKeys.size(); ++step) {
      ASSERT_TRUE(ref.wait_for([&](const ScreenEmulator& s) { return emulated_rows(s) == pages[step]; },
                               e2e::kPatienceMs))
          << "reference, step " << step << "\n" << shown(emulated_rows(ref.screen()));
      reference.push_back(ref.screen());
      ref.type(kKeys.substr(step, 1));
    }
    ASSERT_TRUE(ref.wait_exit().has_value());
  }

  std::unique_ptr<e2e::TmuxPane> pane = start();
  for (std::size_t step = 0; step < kKeys.size(); ++step) {
    SCOPED_TRACE(testing::Message() << "screen " << step << ", before the key '" << kKeys[step] << "'");
    Page rows;
    ASSERT_TRUE(e2e::wait_until([&] { return (rows = pane->rows()) == pages[step]; }))
        << "the pane:\n" << shown(rows) << "the program's screen:\n" << shown(pages[step]);
    if (!type.alternate_screen || step > 0) {
      EXPECT_EQ(pane->show("#{alternate_on}"), type.alternate_screen ? "1" : "0");
    }
    const ScreenEmulator cells = pane->cells();
    int wrong = 0;
    std::ostringstream first_wrong;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        const std::string difference = look_difference(
            cells.cell(col, row), expected_look(reference[step].cell(col, row), type));
        if (difference.empty()) continue;
        if (wrong++ < 5) first_wrong << "\n  cell " << col << "," << row << ":" << difference;
      }
    EXPECT_EQ(wrong, 0) << first_wrong.str();
    pane->type(kKeys.substr(step, 1));
  }
  EXPECT_EQ(exit_status(), "0");
  expect_left_with(*pane, pages.back(), "Thank you for using");

  // Ctrl-C on the first screen: that screen stays, once.
  dir_.write("exit-status", "");
  dir_.write("stty-after", "");
  pane = start();
  ASSERT_TRUE(e2e::wait_until([&] { return pane->rows() == pages.front(); })) << shown(pane->rows());
  pane->press("C-c");
  EXPECT_EQ(exit_status(), "130");
  expect_left_with(*pane, pages.front(), kFirstHeading);
}

INSTANTIATE_TEST_SUITE_P(Terminals, OnEveryTerminalType, ::testing::ValuesIn(kTerminalTypes),
                         [](const ::testing::TestParamInfo<TerminalType>& info) {
                           std::string name = info.param.term;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
