// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "screens/screens.h"
#include "screens/screen_state.h"
#include "support/test_console.h"

namespace {

// Outlives each test, so the fixture resets it and calls fill_entry before each one. Tests then
// change single fields and draw again through view().
testing_support::ScreenState on_screen;

using testing_support::row_colours;
using testing_support::row_text;
using testing_support::screen_rows;
using testing_support::TestConsole;

// A typical entry: a call to node 1234 with every amount set.
void fill_entry() {
  kestravo::net_struct& r = on_screen.net_log;
  r.tofrom = 'T';
  r.node = 1234;
  kestravo::copy_text(r.network, "NetName");
  kestravo::copy_text(r.date, "01/02/03");
  kestravo::copy_text(r.time, "12:34:56");
  kestravo::copy_text(r.connstr, "Connected at 2400");
  kestravo::copy_text(r.used, "Zmodem");
  r.sent = 12;
  // Amounts are signed, unlike node numbers: this one shows as -1k, and localk below takes the
  // lowest 16-bit value to check that its six characters fit.
  r.rcvd = -1;
  r.compression = 0;
  r.totalmsg = 30;
  r.totalk = 40;
  r.localmsg = 5;
  r.localk = -32768;
}

class EntrySummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    on_screen = {};
    // Has to show that the log holds entries, as -1 stands for an empty log and would replace the
    // whole summary with a notice.
    on_screen.num_recs = 4;
    on_screen.entrynum = 0;
    fill_entry();
  }
  TestConsole console;
};


// The same six rows end both layouts: rows 9 to 14 below a direction line, and rows 8 to 13
// without one.
const std::vector<std::string> kAmountRows = {
    "               TOTAL:                             LOCAL:",
    "            Sent       : 12k                    Messages: 5",
    "            Received   : -1k                    Size    : -32768k",
    "            Compression: 0%",
    "            Messages   : 30",
    "            Size       : 40k",
};

TEST_F(EntrySummaryTest, RowsWithADirectionLine) {
  on_screen.lognum = 1;
  // Entries are numbered from 0 in the state and from 1 on the screen, so 2 is shown as entry
  // number 3. The log number is shown as it is.
  on_screen.entrynum = 2;
  kestravo::display_entry(on_screen.view());
  std::vector<std::string> expected = {
      "Analysis of NETDAT1.LOG entry number 3:",
      "",
      "   To  : @1234 (NetName)",
      "   Date: 01/02/03",
      "   Time: 12:34:56",
      "   Connection: Connected at 2400",
      "   Protocol Used: Zmodem",
      "",
  };
  expected.insert(expected.end(), kAmountRows.begin(), kAmountRows.end());
  std::vector<std::string> rows = screen_rows(console.screen);
  // Cuts the screen to the 8 + 6 = 14 expected rows. Row 15 is checked on its own, together with
  // the cursor, which must wait at its start.
  rows.resize(expected.size());
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(row_text(console.screen, 15), "");
  EXPECT_EQ(console.screen.row(), 15);
  EXPECT_EQ(console.screen.col(), 1);
}

TEST_F(EntrySummaryTest, DirectionCharacters) {
  struct Case {
    unsigned char tofrom;
    const char* row3;
  };
  // T and F count in either case. Any other character, a zero byte included, writes no direction
  // row at all, so the date takes row 3.
  const Case cases[] = {
      {'T', "   To  : @1234 (NetName)"},
      {'t', "   To  : @1234 (NetName)"},
      {'F', "   From: @1234 (NetName)"},
      {'f', "   From: @1234 (NetName)"},
      {' ', "   Date: 01/02/03"},
      {0, "   Date: 01/02/03"},
      {'X', "   Date: 01/02/03"},
  };
  for (const Case& c : cases) {
    TestConsole fresh;
    on_screen.net_log.tofrom = c.tofrom;
    kestravo::display_entry(on_screen.view());
    EXPECT_EQ(row_text(fresh.screen, 3), c.row3) << int{c.tofrom};
  }
}

TEST_F(EntrySummaryTest, WithoutADirectionEverythingMovesUpOneRow) {
  on_screen.net_log.tofrom = 0;
  kestravo::display_entry(on_screen.view());
  EXPECT_EQ(row_text(console.screen, 3), "   Date: 01/02/03");
  EXPECT_EQ(row_text(console.screen, 7), "");
  EXPECT_EQ(row_text(console.screen, 8), kAmountRows[0]);
  EXPECT_EQ(row_text(console.screen, 13), kAmountRows[5]);
  EXPECT_EQ(console.screen.row(), 14);
}

TEST_F(EntrySummaryTest, NodeNumbersAreUnsigned) {
  // Above 32767, so a signed 16-bit reading would show -25536.
  on_screen.net_log.node = 40000;
  kestravo::display_entry(on_screen.view());
  EXPECT_EQ(row_text(console.screen, 3), "   To  : @40000 (NetName)");
  TestConsole fresh;
  // Zero is a node number like any other here and doesn't suppress the row.
  on_screen.net_log.node = 0;
  kestravo::display_entry(on_screen.view());
  EXPECT_EQ(row_text(fresh.screen, 3), "   To  : @0 (NetName)");
}

TEST_F(EntrySummaryTest, Colours) {
  kestravo::display_entry(on_screen.view());
  EXPECT_EQ(row_colours(console.screen, 1, 1, 39), std::string(39, 'f'));
  // "   To  : @1234 (NetName)": the blank after the node keeps its colour.
  EXPECT_EQ(row_colours(console.screen, 3, 1, 24), "777bbbb777ccccc7bbbbbbb7");
  EXPECT_EQ(row_colours(console.screen, 4, 1, 17), "777bbbb77cccccccc");
  // The light yellow begins at "TOTAL:" in column 16 and runs through the blanks to the end of
  // "LOCAL:", 41 cells without a change.
  EXPECT_EQ(row_colours(console.screen, 9, 1, 56), std::string(15, '7') + std::string(41, 'e'));
  // Sent 12k and LOCAL Messages 5: the k in grey, then its padding of 5
  // blanks (the escape counts two bytes of the width of 10).
  EXPECT_EQ(row_colours(console.screen, 10, 1, 59), std::string(12, '7') + std::string(11, 'b') + "77" +
                                                        "cc7" + std::string(20, '7') + std::string(8, 'b') +
                                                        "77c");
  EXPECT_EQ(row_colours(console.screen, 12, 26, 2), "c7");  // "0%"
}

TEST_F(EntrySummaryTest, LogTextsAreShownLiterally) {
  // Percent signs in stored texts must reach the screen as they are; used as a format, "%n" would
  // write through an argument that was never passed.
  kestravo::copy_text(on_screen.net_log.network, "%s%n%d");
  kestravo::copy_text(on_screen.net_log.connstr, "100% %s done");
  kestravo::display_entry(on_screen.view());
  EXPECT_EQ(row_text(console.screen, 3), "   To  : @1234 (%s%n%d)");
  EXPECT_EQ(row_text(console.screen, 6), "   Connection: 100% %s done");
}

TEST_F(EntrySummaryTest, EmptyLogShowsItsHeadingAndSaysSo) {
  on_screen.num_recs = -1;
  on_screen.entrynum = 0;
  kestravo::display_entry(on_screen.view());
  // The heading drops "entry number" here, since there is no entry for entrynum 0 to name.
  EXPECT_EQ(row_text(console.screen, 1), "Analysis of NETDAT0.LOG:");
  EXPECT_EQ(row_text(console.screen, 2), "");
  EXPECT_EQ(row_text(console.screen, 3), "This log holds no entries.");
  EXPECT_EQ(row_colours(console.screen, 3, 1, 26), std::string(26, 'c'));
  EXPECT_EQ(row_text(console.screen, 4), "");
}

TEST_F(EntrySummaryTest, TotalsViewShowsNothingOfTheEntry) {
  // The record filled by SetUp is still there, so its node 1234 or a date label on any row would
  // show that the entry had been drawn.
  on_screen.total = 1;
  kestravo::display_entry(on_screen.view());
  for (const std::string& row : screen_rows(console.screen)) {
    EXPECT_EQ(row.find("Analysis"), std::string::npos);
    EXPECT_EQ(row.find("1234"), std::string::npos);
    EXPECT_EQ(row.find("Date"), std::string::npos);
  }
}

}  // namespace
