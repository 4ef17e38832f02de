// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "log/net_struct.h"
#include "screens/screens.h"
#include "screens/screen_state.h"
#include "support/test_console.h"

namespace {

// Draws the node pane of one log entry and checks its text, colours, cursor and page window. Each
// test loads nodes with set_nodes, builds a TestConsole, then calls display_nodes, which takes no
// console and draws on the one built last. The window x, y goes in by reference and comes back
// moved on by a page of four, or as 0, 4 when there are no nodes. The result is 1 while nodes
// remain after the page. The state outlives each test, so set_nodes resets it before filling it.
testing_support::ScreenState on_screen;

using testing_support::row_colours;
using testing_support::row_text;
using testing_support::TestConsole;

struct Node {
  std::uint16_t number;
  std::int16_t messages;
  std::int16_t size_k;
};

// The reset also clears the totals flag, so the view is that of an entry. The loop has no bound of
// its own: callers pass at most 20 nodes, and a test that needs another numnodes must set it
// afterwards.
void set_nodes(const std::vector<Node>& nodes) {
  on_screen = {};
  int i = 0;
  for (const Node& n : nodes) {
    on_screen.net_log.nodes[i] = n.number;
    on_screen.net_log.nodemsg[i] = n.messages;
    on_screen.net_log.nodek[i] = n.size_k;
    ++i;
  }
  on_screen.net_log.numnodes = static_cast<std::int16_t>(nodes.size());
}

// Nodes 101, 102, ... with 1, 2, ... messages of 11, 12, ... k.
std::vector<Node> numbered_nodes(int count) {
  std::vector<Node> nodes;
  for (int i = 1; i <= count; ++i)
    nodes.push_back({static_cast<std::uint16_t>(100 + i), static_cast<std::int16_t>(i),
                     static_cast<std::int16_t>(10 + i)});
  return nodes;
}

// Fills the screen with "X" so that the rows the pane clears show.
void fill_screen(TestConsole& console) {
  for (int row = 1; row <= 25; ++row) {
    console.screen.move_to(1, row);
    // Stops at column 79, so a row the pane leaves alone reads as exactly 79 X.
    for (int col = 1; col < 80; ++col) console.screen.put_char('X');
  }
}

std::vector<std::string> pane_rows(const TestConsole& console) {
  std::vector<std::string> rows;
  for (int row = 15; row <= 21; ++row) rows.push_back(row_text(console.screen, row));
  return rows;
}

// One call of display_nodes: the window opens at start and ends at start + 4, and x_after and
// y_after are its ends after the call.
struct PageCase {
  const char* name;
  int nodes;
  int start;
  std::vector<std::string> rows;  // rows 15 to 21
  int x_after;
  int y_after;
  int result;
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class NodePageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(NodePageTest, DrawsOnePage) {
  const PageCase& c = GetParam();
  set_nodes(numbered_nodes(c.nodes));
  TestConsole console;
  // Without the X a row the pane failed to clear would look the same as a cleared one.
  fill_screen(console);
  int x = c.start;
  int y = c.start + 4;
  int result = kestravo::display_nodes(on_screen.view(), x, y);
  EXPECT_EQ(pane_rows(console), c.rows);
  EXPECT_EQ(x, c.x_after);
  EXPECT_EQ(y, c.y_after);
  EXPECT_EQ(result, c.result);
  // The summary above and the rows below the pane stay.
  EXPECT_EQ(row_text(console.screen, 14), std::string(79, 'X'));
  EXPECT_EQ(row_text(console.screen, 22), std::string(79, 'X'));
}

const std::string kFourLabels = "     @101              @102              @103              @104";
const std::string kFourMessages = "   Messages: 1       Messages: 2       Messages: 3       Messages: 4";
const std::string kFourSizes = "   Size    : 11k     Size    : 12k     Size    : 13k     Size    : 14k";

// The window counts from 0: with 20 nodes, start 12 shows indexes 12 to 15, nodes 113 to 116, and
// returns 1 because 16 is below 20; start 16 shows the last four and returns 0. Columns are 18
// cells apart, and a lone node has its label one cell further right than the first of a larger
// group. With no nodes even a window at 8 falls back to 0, 4.
INSTANTIATE_TEST_SUITE_P(
    GroupsAndPages, NodePageTest,
    ::testing::Values(
        PageCase{"none", 0, 0, {"", "", "", "", "", "", ""}, 0, 4, 0},
        PageCase{"none_window_reset", 0, 8, {"", "", "", "", "", "", ""}, 0, 4, 0},
        PageCase{"one", 1, 0, {"", "      @101", "   Messages: 1", "   Size    : 11k", "", "", ""}, 4, 8, 0},
        PageCase{"two", 2, 0,
                 {"", "     @101              @102", "   Messages: 1       Messages: 2",
                  "   Size    : 11k     Size    : 12k", "", "", ""},
                 4, 8, 0},
        PageCase{"three", 3, 0,
                 {"", "     @101              @102              @103",
                  "   Messages: 1       Messages: 2       Messages: 3",
                  "   Size    : 11k     Size    : 12k     Size    : 13k", "", "", ""},
                 4, 8, 0},
        PageCase{"four", 4, 0, {"", kFourLabels, kFourMessages, kFourSizes, "", "", ""}, 4, 8, 0},
        PageCase{"five_first_page", 5, 0, {"", kFourLabels, kFourMessages, kFourSizes, "", "", ""}, 4, 8, 1},
        PageCase{"five_second_page", 5, 4, {"", "      @105", "   Messages: 5", "   Size    : 15k", "", "", ""}, 8,
                 12, 0},
        PageCase{"twenty_fourth_page", 20, 12,
                 {"", "     @113              @114              @115              @116",
                  "   Messages: 13      Messages: 14      Messages: 15      Messages: 16",
                  "   Size    : 23k     Size    : 24k     Size    : 25k     Size    : 26k", "", "", ""},
                 16, 20, 1},
        PageCase{"twenty_last_page", 20, 16,
                 {"", "     @117              @118              @119              @120",
                  "   Messages: 17      Messages: 18      Messages: 19      Messages: 20",
                  "   Size    : 27k     Size    : 28k     Size    : 29k     Size    : 30k", "", "", ""},
                 20, 24, 0},
        // A window past the last node: the rows are cleared and the window still moves.
        PageCase{"start_beyond_nodes", 3, 4, {"", "", "", "", "", "", ""}, 8, 12, 0}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// Labels, messages and sizes take rows 16 to 18, which leaves the cursor at the start of row 19.
TEST(NodePane, CursorEndsBelowTheGroup) {
  set_nodes(numbered_nodes(2));
  TestConsole console;
  int x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  EXPECT_EQ(console.screen.row(), 19);
  EXPECT_EQ(console.screen.col(), 1);
}

TEST(NodePane, WithoutNodesCursorStaysOnTheFirstPaneRow) {
  set_nodes({});
  TestConsole console;
  int x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  EXPECT_EQ(console.screen.row(), 15);
  EXPECT_EQ(console.screen.col(), 1);
}

TEST(NodePane, DeadNetLabelAndUnsignedNodeNumbers) {
  // Number 0 gets the DEAD.NET label. 40000 is above the signed 16-bit limit of 32767 and would
  // show as -25536 if it were read as signed.
  set_nodes({{1, 2, 3}, {0, 10, 200}, {40000, 999, 5}, {4444, 7, 12}});
  TestConsole console;
  int x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  // DEAD.NET takes 9 cells and no padding: the labels to its right move 3 cells.
  EXPECT_EQ(row_text(console.screen, 16), "     @1                 DEAD.NET            @40000            @4444");
  EXPECT_EQ(row_text(console.screen, 17), "   Messages: 2       Messages: 10      Messages: 999     Messages: 7");
  EXPECT_EQ(row_text(console.screen, 18), "   Size    : 3k      Size    : 200k    Size    : 5k      Size    : 12k");
  // "@1" and its padding, 12 blanks, " DEAD.NET": the blank before DEAD keeps
  // the colour in force.
  EXPECT_EQ(row_colours(console.screen, 16, 6, 27), "fe" "eeee" "eeeeeeeeeeee" "e" "eeee" "f" "eee");
}

TEST(NodePane, LoneNodeEndsItsMessagesInGrey) {
  set_nodes({{55, 6, 7}});
  TestConsole console;
  int x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  // "   Messages: 6" and the padding: in a group of one the value turns grey.
  EXPECT_EQ(row_colours(console.screen, 17, 1, 17), "777bbbbbbbb77c777");
  // The size value 7 has its own colour; its k and the padding are grey again.
  EXPECT_EQ(row_colours(console.screen, 18, 1, 18), "777bbbbbbbb77c7777");

  // With a second node the padding after the messages value keeps the colour of the value: six
  // cells of c, not one. The window is set back because the first call moved it to 4, 8.
  set_nodes({{55, 6, 7}, {56, 8, 9}});
  TestConsole two;
  x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  EXPECT_EQ(row_colours(two.screen, 17, 1, 19), "777bbbbbbbb77cccccc");
}

TEST(NodePane, MoreNodesThanTheRecordHoldsStopAtTwenty) {
  set_nodes(numbered_nodes(20));
  // Set after set_nodes, which would overwrite it. With a count of 25 the page at 16 would have a
  // successor, as 20 is below 25; the expected 0 shows that the count is capped at 20.
  on_screen.net_log.numnodes = 25;
  TestConsole console;
  int x = 16, y = 20;
  EXPECT_EQ(kestravo::display_nodes(on_screen.view(), x, y), 0);
  EXPECT_EQ(row_text(console.screen, 16), "     @117              @118              @119              @120");
  // A window at the cap finds no node to draw, although numnodes claims five more.
  x = 20, y = 24;
  EXPECT_EQ(kestravo::display_nodes(on_screen.view(), x, y), 0);
  EXPECT_EQ(row_text(console.screen, 16), "");
}

// The nodes sit in the entry's record while the totals hold none, so a label on any row would mean
// that the pane read the wrong source.
TEST(NodePane, TotalsViewDrawsNoNodeOfTheEntry) {
  set_nodes(numbered_nodes(4));
  on_screen.total = 1;
  TestConsole console;
  int x = 0, y = 4;
  kestravo::display_nodes(on_screen.view(), x, y);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(row_text(console.screen, row).find("@101"), std::string::npos) << row;
  on_screen.total = 0;
}

}  // namespace
