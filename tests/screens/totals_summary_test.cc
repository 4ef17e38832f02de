// SPDX-License-Identifier: MIT
// The summary and the node pane of the totals view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "log/log_index.h"
#include "screens/screens.h"
#include "screens/screen_state.h"
#include "support/test_console.h"
#include "totals/total_struct.h"

namespace {

// Checks the summary and the node pane when they show totals instead of a single entry. The
// fixture clears the shared state and sets the totals flag, tests fill in sums or nodes, and the
// drawing functions write to the fixture's console without being handed it. Here the pane clears
// rows 11 to 17 and puts its group on rows 12 to 14. Paging works by passing the same start and
// max to call after call until the result is 0.
testing_support::ScreenState on_screen;

using testing_support::row_colours;
using testing_support::row_text;
using testing_support::screen_rows;
using testing_support::TestConsole;

class TotalsView : public ::testing::Test {
 protected:
  void SetUp() override {
    on_screen = {};
    on_screen.total = 1;
  }
  void TearDown() override { on_screen = {}; }

  // Gives the node at index i a count of i + 1 and a size of ten times that: the third has 3
  // messages and 30k. Tests that need other values overwrite them after this call.
  void set_nodes(const std::vector<std::uint16_t>& numbers) {
    on_screen.totals.numnodes = static_cast<std::int16_t>(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      on_screen.totals.nodes[i] = numbers[i];
      on_screen.totals.nodemsg[i] = static_cast<std::int32_t>(i + 1);
      on_screen.totals.nodek[i] = static_cast<std::int32_t>(10 * (i + 1));
    }
  }

  // Fills rows first .. last with marks, to see which rows a drawing clears.
  void mark_rows(int first, int last) {
    for (int r = first; r <= last; ++r) {
      kestravo::move_cursor(1, r);
      kestravo::prf("xxxxxxxxxx");
    }
    // Sends the cursor home, so that the position checked after a drawing is the pane's own doing.
    kestravo::move_cursor(1, 1);
  }

  TestConsole console;
};

TEST_F(TotalsView, SummaryShowsTheSumsUnderTheHeadingOfTheLog) {
  on_screen.lognum = 2;
  // The sums include a negative one and two above the signed 16-bit limit of 32767, to show that
  // they are printed with their sign and in full.
  on_screen.totals.sent = -2;
  on_screen.totals.rcvd = 61000;
  on_screen.totals.totalmsg = 150000;
  on_screen.totals.totalk = 7;
  on_screen.totals.localmsg = 3;
  on_screen.totals.localk = 0;
  kestravo::display_entry(on_screen.view());

  // Index 0 is row 1. Rows without a text here must be empty, so a stray line anywhere on the
  // screen fails the comparison.
  std::vector<std::string> expected(25);
  expected[0] = "Totals for NETDAT2.LOG";
  expected[2] = "               TOTAL:                             LOCAL:";
  expected[3] = "            Sent       : -2k                    Messages: 3";
  expected[4] = "            Received   : 61000k                 Size    : 0k";
  expected[5] = "            Messages   : 150000";
  expected[6] = "            Size       : 7k";
  EXPECT_EQ(screen_rows(console.screen), expected);
  EXPECT_EQ(console.screen.row(), 8);
  EXPECT_EQ(console.screen.col(), 1);

  EXPECT_EQ(row_colours(console.screen, 1, 1, 22), std::string(22, 'f'));
  EXPECT_EQ(row_colours(console.screen, 3, 16, 6), "eeeeee");
  // Label, colon, value and its k.
  EXPECT_EQ(row_colours(console.screen, 4, 13, 16), "bbbbbbbbbbb77cc7");
}

// The totals are all zero after SetUp, and each line is still printed with its 0.
TEST_F(TotalsView, SummaryOfNoEntriesShowsZeros) {
  kestravo::display_entry(on_screen.view());
  EXPECT_EQ(row_text(console.screen, 4), "            Sent       : 0k                     Messages: 0");
  EXPECT_EQ(row_text(console.screen, 5), "            Received   : 0k                     Size    : 0k");
  EXPECT_EQ(row_text(console.screen, 6), "            Messages   : 0");
  EXPECT_EQ(row_text(console.screen, 7), "            Size       : 0k");
}

TEST_F(TotalsView, NodePaneTakesThreePagesForNineNodesOnRows12To14) {
  set_nodes({0, 12, 40000, 7, 21, 22, 23, 24, 99});
  // 40000 does not fit a signed 16-bit value and 70000 does not fit 16 bits at all; both must
  // appear unchanged.
  on_screen.totals.nodemsg[0] = 40000;
  on_screen.totals.nodek[8] = 70000;

  struct Page {
    std::vector<std::string> rows;  // 12 to 14
    int result;
    int start, max;  // the window afterwards
  };
  const Page pages[] = {
      {{"      DEAD.NET            @12               @40000            @7",
        "   Messages: 40000   Messages: 2       Messages: 3       Messages: 4",
        "   Size    : 10k     Size    : 20k     Size    : 30k     Size    : 40k"},
       1, 4, 8},
      {{"     @21               @22               @23               @24",
        "   Messages: 5       Messages: 6       Messages: 7       Messages: 8",
        "   Size    : 50k     Size    : 60k     Size    : 70k     Size    : 80k"},
       1, 8, 12},
      {{"      @99", "   Messages: 9", "   Size    : 70000k"}, 0, 12, 16},
  };
  // Set once, outside the loop: each call leaves the window the next page needs. Nine nodes make
  // pages of 4, 4 and 1 with results 1, 1 and 0, and the window moves by four even after the page
  // with one node.
  int start = 0, max = 4;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.start);
    // Marks one row more on each side than the pane clears, so rows 10 and 18 show that it stays
    // within its bounds.
    mark_rows(10, 18);
    EXPECT_EQ(kestravo::display_nodes(on_screen.view(), start, max), page.result);
    EXPECT_EQ(start, page.start);
    EXPECT_EQ(max, page.max);
    EXPECT_EQ(row_text(console.screen, 10), "xxxxxxxxxx");
    EXPECT_EQ(row_text(console.screen, 11), "");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(row_text(console.screen, 12 + r), page.rows[r]);
    for (int r = 15; r <= 17; ++r) EXPECT_EQ(row_text(console.screen, r), "") << r;
    EXPECT_EQ(row_text(console.screen, 18), "xxxxxxxxxx");
    EXPECT_EQ(console.screen.row(), 15);
    EXPECT_EQ(console.screen.col(), 1);
  }
  // The first page again: DEAD.NET in yellow with a white dot.
  start = 0, max = 4;
  kestravo::display_nodes(on_screen.view(), start, max);
  EXPECT_EQ(row_colours(console.screen, 12, 7, 8), "eeeefeee");
}

// The window starts on a later page to show that a call without nodes puts it back to 0, 4 and
// still clears the rows.
TEST_F(TotalsView, NodePaneWithoutNodesDrawsNothing) {
  mark_rows(11, 17);
  int start = 8, max = 12;
  EXPECT_EQ(kestravo::display_nodes(on_screen.view(), start, max), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(max, 4);
  for (int r = 11; r <= 17; ++r) EXPECT_EQ(row_text(console.screen, r), "") << r;
}

TEST_F(TotalsView, LastNodePageSaysHowManyNodesWereDropped) {
  std::vector<std::uint16_t> twenty;
  for (std::uint16_t n = 1; n <= 20; ++n) twenty.push_back(n);
  set_nodes(twenty);
  struct Case {
    int dropped;
    const char* row16_on_last_page;
  };
  // The case with dropped nodes runs first, so the second case also shows that its note is cleared
  // from row 16 of the shared console.
  for (const Case& c : {Case{3, "3 more nodes not shown"}, Case{0, ""}}) {
    SCOPED_TRACE(c.dropped);
    on_screen.totals.nodes_dropped = c.dropped;
    int start = 0, max = 4;
    // Twenty nodes fill five pages. The first four return 1 and carry no note; the fifth starts at
    // index 16 and returns 0, whether nodes were dropped or not.
    for (int page = 1; page <= 4; ++page) {
      EXPECT_EQ(kestravo::display_nodes(on_screen.view(), start, max), 1);
      EXPECT_EQ(row_text(console.screen, 16), "") << page;
    }
    EXPECT_EQ(kestravo::display_nodes(on_screen.view(), start, max), 0);
    EXPECT_EQ(row_text(console.screen, 12).substr(0, 8), "     @17");
    EXPECT_EQ(row_text(console.screen, 16), c.row16_on_last_page);
    if (c.dropped > 0) {
      EXPECT_EQ(row_colours(console.screen, 16, 1, 4), "cccc");
    }
    // The cursor stays below the group for the prompt that follows.
    EXPECT_EQ(console.screen.row(), 15);
    EXPECT_EQ(console.screen.col(), 1);
  }
}

}  // namespace
