// SPDX-License-Identifier: MIT
// The demo host in a tmux pane of fewer than 25 rows, for the terminal types
// operators use: every screen is the transcript's, seen through a window as
// tall as the pane that starts at row 1 and follows the screen's lowest row
// down (an error list that scrolls, then the clear after it); Ctrl-L brings
// back a screen that something else wrote over, at a prompt, a reply and a
// pause, and is no key.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/tmux_pane.h"
#include "support/scratch_dir.h"

namespace {

using e2e::Page;

// The rows of a page a terminal of `rows` rows shows: rows 1 to `rows`
// until the page reaches below them, then the rows that end at its lowest.
Page window_of(const Page& page, int rows) {
  int lowest = 0;
  for (int r = 0; r < static_cast<int>(page.size()); ++r)
    if (!page[static_cast<std::size_t>(r)].empty()) lowest = r + 1;
  const int top = lowest > rows ? lowest - rows : 0;
  Page window(page.begin() + top, page.begin() + top + rows);
  return window;
}

std::string shown(const Page& page) {
  std::string text;
  for (const std::string& row : page) text += "|" + row + "\n";
  return text;
}

struct Window {
  const char* term;
  int rows;
};

void PrintTo(const Window& w, std::ostream* out) { *out << w.term << " " << w.rows; }

class DemoHostInAPane : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    e2e::copy_demo_host(dir_.path());
    e2e::run_piped({}, e2e::session_environment(), "Q");  // the first run's setup
  }

  std::unique_ptr<e2e::TmuxPane> start(const char* term, int rows, const std::string& env = "") {
    const std::string program = "LC_ALL=C.UTF-8 TERM=" + std::string(term) + " " + env +
                                e2e::shell_quoted(KESTRAVO_BINARY) + " L=0";
    return std::make_unique<e2e::TmuxPane>(
        dir_.path(), program + "; echo $? > exit-status; exec sleep 600", 80, rows);
  }

  std::string exit_status() {
    std::string status;
    e2e::wait_until([&] {
      status = dir_.read("exit-status");
      return !status.empty() && status.back() == '\n';
    });
    return status.empty() ? status : status.substr(0, status.size() - 1);
  }

  testing_support::ScratchDir dir_;
};

// The totals' error list scrolls past row 25 and pauses twice; the totals
// come back after a clear; then the entry view's help, nodes, files, sub
// requests, a reply on row 21, the next entry's errors, and Q.
const std::string kKeys = "TExxT?xMFxRxG2\r]ExQ";

class EveryScreenInAShortWindow : public DemoHostInAPane,
                                  public ::testing::WithParamInterface<Window> {};

TEST_P(EveryScreenInAShortWindow, IsTheTranscriptsWindow) {
  const Window& w = GetParam();
  const std::vector<Page> pages = e2e::transcript_pages({"L=0"}, kKeys);
  ASSERT_EQ(pages.size(), kKeys.size() + 1);
  // The list does reach below the window, and what follows is cleared.
  ASSERT_EQ(pages[2].back(), "Hit a key...");
  ASSERT_EQ(pages[4].front(), "Totals for NETDAT0.LOG");

  std::unique_ptr<e2e::TmuxPane> pane = start(w.term, w.rows);
  ASSERT_EQ(pane->show("#{pane_height}"), std::to_string(w.rows));
  // Below 25 rows the list's window has moved down.
  if (w.rows < 25) {
    ASSERT_NE(window_of(pages[2], w.rows).front(), pages[2].front());
  }
  for (std::size_t step = 0; step < kKeys.size(); ++step) {
    SCOPED_TRACE(testing::Message() << "screen " << step << ", before the key '" << kKeys[step] << "'");
    const Page want = window_of(pages[step], w.rows);
    Page rows;
    ASSERT_TRUE(e2e::wait_until([&] { return (rows = pane->rows()) == want; }))
        << "the pane:\n" << shown(rows) << "the window of the program's screen:\n" << shown(want);
    pane->type(kKeys.substr(step, 1));
  }
  EXPECT_EQ(exit_status(), "0");
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryScreenInAShortWindow,
                         ::testing::Values(Window{"xterm-256color", 24}, Window{"xterm-256color", 23},
                                           Window{"xterm-256color", 25}, Window{"vt100", 24},
                                           Window{"vt100", 23}, Window{"vt100", 25},
                                           Window{"linux", 24}, Window{"linux", 23},
                                           Window{"linux", 25}, Window{"screen", 24},
                                           Window{"screen", 23}, Window{"screen", 25},
                                           Window{"screen", 21}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           std::string name = info.param.term;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name + "_" + std::to_string(info.param.rows);
                         });

class CtrlL : public DemoHostInAPane, public ::testing::WithParamInterface<const char*> {
 protected:
  // Text written over the pane's terminal by someone else.
  void scribble(e2e::TmuxPane& pane) {
    const std::string tty = pane.show("#{pane_tty}");
    const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << tty;
    const std::string text = "\r\nBroadcast message: the system goes down at noon\r\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    ASSERT_TRUE(e2e::wait_until([&] {
      for (const std::string& row : pane.rows())
        if (row.find("Broadcast message") != std::string::npos) return true;
      return false;
    }));
  }
};

TEST_P(CtrlL, RepaintsAtAPromptAReplyAndAPauseAndIsNoKey) {
  // The prompt, the reply "2" to G, the error screen's pause, the prompt.
  const std::string keys = "G2\rExQ";
  const std::vector<Page> pages = e2e::transcript_pages({"L=0"}, keys);
  ASSERT_EQ(pages.size(), keys.size() + 1);
  std::unique_ptr<e2e::TmuxPane> pane = start(GetParam(), 24);
  // Before each of these keys the screen is written over and repainted.
  const std::string repainted_before = "G\rxQ";
  for (std::size_t step = 0; step < keys.size(); ++step) {
    SCOPED_TRACE(testing::Message() << "screen " << step << ", before the key '" << keys[step] << "'");
    const Page want = window_of(pages[step], 24);
    Page rows;
    ASSERT_TRUE(e2e::wait_until([&] { return (rows = pane->rows()) == want; })) << shown(rows);
    if (repainted_before.find(keys[step]) != std::string::npos) {
      scribble(*pane);
      pane->press("C-l");
      ASSERT_TRUE(e2e::wait_until([&] { return (rows = pane->rows()) == want; }))
          << "after Ctrl-L:\n" << shown(rows);
    }
    pane->type(keys.substr(step, 1));
  }
  EXPECT_EQ(exit_status(), "0");
}

INSTANTIATE_TEST_SUITE_P(Terminals, CtrlL, ::testing::Values("xterm-256color", "vt100", "linux"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST_F(DemoHostInAPane, QAtTheSizeNoticeQuitsWithStatusZero) {
  std::unique_ptr<e2e::TmuxPane> pane = start("xterm-256color", 20);
  Page rows;
  ASSERT_TRUE(e2e::wait_until([&] {
    rows = pane->rows();
    return rows[0] == "Kestravo needs a terminal of 80 x 21 characters; this one is 80 x 20.";
  })) << shown(rows);
  EXPECT_EQ(rows[1], "Make it larger to go on, or press Q to quit.");
  pane->type("]");  // discarded
  pane->type("q");
  EXPECT_EQ(exit_status(), "0");
}

// NO_COLOR on a terminal of 256 colours: no cell has a colour, and the
// headings, values and labels still look different.
TEST_F(DemoHostInAPane, NoColorLeavesEveryCellWithoutColourButWithItsAttributes) {
  const std::vector<Page> pages = e2e::transcript_pages({"L=0"}, "?");
  std::unique_ptr<e2e::TmuxPane> pane = start("xterm-256color", 24, "NO_COLOR=1 ");
  for (std::size_t step = 0; step < 2; ++step) {
    const Page want = window_of(pages[step], 24);
    Page rows;
    ASSERT_TRUE(e2e::wait_until([&] { return (rows = pane->rows()) == want; })) << shown(rows);
    const e2e::ScreenEmulator cells = pane->cells();
    bool bold = false, underline = false, blink = false, plain = false;
    for (int row = 1; row <= 24; ++row)
      for (int col = 1; col <= 80; ++col) {
        const e2e::EmulatedCell& cell = cells.cell(col, row);
        ASSERT_EQ(cell.fg, -1) << col << "," << row;
        ASSERT_EQ(cell.bg, -1) << col << "," << row;
        if (cell.glyph == " ") continue;
        bold = bold || cell.bold;
        underline = underline || cell.underline;
        blink = blink || cell.blink;
        plain = plain || (!cell.bold && !cell.underline && !cell.blink && !cell.reverse);
      }
    EXPECT_TRUE(bold && plain) << "screen " << step;
    if (step == 0) {
      EXPECT_TRUE(underline) << "the heading";
    } else {
      EXPECT_TRUE(blink) << "the help screen's stars";
    }
    pane->type(step == 0 ? "?" : "xQ");
  }
  EXPECT_EQ(exit_status(), "0");
}

}  // namespace
