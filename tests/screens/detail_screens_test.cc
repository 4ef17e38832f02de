// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "log/net_struct.h"
#include "system/heap.h"
#include "system/program_exit.h"
#include "system/scratch_block.h"
#include "screens/screens.h"
#include "screens/screen_state.h"
#include "support/test_console.h"

namespace {

// Outlives the single tests, so SetUp must empty it before each one.
testing_support::ScreenState on_screen;

using testing_support::row_colours;
using testing_support::row_text;
using testing_support::TestConsole;

// Copies the texts into the first rows of a record's table and returns their number, which the
// caller stores in the matching count field. At most N texts may be passed.
template <std::size_t N, std::size_t M>
std::int16_t store(char (&texts)[N][M], std::initializer_list<const char*> items) {
  std::size_t i = 0;
  for (const char* t : items) kestravo::copy_text(texts[i++], t);
  return static_cast<std::int16_t>(items.size());
}

// The rows shown, trailing empty rows dropped.
std::vector<std::string> shown(const std::vector<std::string>& rows) {
  std::vector<std::string> r = rows;
  while (!r.empty() && r.back().empty()) r.pop_back();
  return r;
}

// Runs a screen against a scripted keyboard and a screen model. At each wait for a key the rows
// are recorded, so a test sees what stood there at every pause, not just the final screen.
class DetailScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { on_screen = {}; }
  // Lifts the limit even when a test ends early; otherwise later tests would get no scratch block.
  void TearDown() override { platform::limit_block_takes(-1); }
  // One key for every pause the screen may take.
  TestConsole console{"abcdefgh"};
  const std::vector<std::vector<std::string>>& waits() { return console.keys.screens_at_waits(); }
};

// The dot and the blank of a file text come out exchanged: "A1.ZIP 1234" shows as "A1 ZIP.1234". A
// text with "mail-to" gets the mail line even if it also says "Sent". The last text has no line
// end, yet the pause still follows after one blank row.
TEST_F(DetailScreenTest, FilesScreen) {
  on_screen.net_log.filesgot =
      store(on_screen.net_log.gotfile, {"A1.ZIP 1234\n", "x mail-to Sent\n", "Sent\n", "LONGNAME.ZIP 123456"});
  kestravo::display_files(on_screen.view());
  ASSERT_EQ(waits().size(), 1u);
  EXPECT_EQ(shown(waits()[0]), (std::vector<std::string>{
                                   "Files Received:",
                                   "    A1 ZIP.1234",
                                   "   Got mail from Group or Net Coordinator.",
                                   "   Sent sub info",
                                   "    LONGNAME ZIP.123456",
                                   "",
                                   "Hit a key...",
                               }));
  // Fifteen cells are the length of the heading; row_colours gives one hex digit per cell.
  EXPECT_EQ(row_colours(console.screen, 1, 1, 15), std::string(15, 'e'));
}

// A request reads code/sub type/system, so "1/7/12" is code 1 for type 7 from @12. A leading minus
// marks a response. Requests are listed first whatever the stored order: "9/1/2" is stored last
// but appears above both responses, which show once raw and once decoded.
TEST_F(DetailScreenTest, SubRequestScreenShowsEachResponseTwice) {
  on_screen.net_log.subsgot = store(on_screen.net_log.subreqs, {"1/7/12", "-0/9", "3/8/34", "-2/5", "9/1/2"});
  kestravo::display_subreqs(on_screen.view());
  ASSERT_EQ(waits().size(), 1u);
  EXPECT_EQ(shown(waits()[0]), (std::vector<std::string>{
                                   "Requests for your sub(s):",
                                   "    Sub Type 7 - Added @12as a subscriber.",
                                   "    Sub Type 8 - @34tried to re-subscribe!",
                                   "Unknown Request Type",
                                   "Responses to your request(s):",
                                   "-0/9",
                                   "    Sub Type 9 - Successfully subscribed to sub.",
                                   "-2/5",
                                   "Unknown Response Type",
                                   "Hit a key...",
                               }));
  EXPECT_EQ(row_colours(console.screen, 5, 1, 29), std::string(29, 'e'));
  // The raw response stands in plain colour 7, unlike the heading above it.
  EXPECT_EQ(row_colours(console.screen, 6, 1, 4), "7777");
}

// The requests heading appears even when there is nothing to list under it.
TEST_F(DetailScreenTest, SubRequestScreenWithOnlyResponses) {
  on_screen.net_log.subsgot = store(on_screen.net_log.subreqs, {"-1/3"});
  kestravo::display_subreqs(on_screen.view());
  EXPECT_EQ(shown(waits()[0]), (std::vector<std::string>{
                                   "Requests for your sub(s):",
                                   "Responses to your request(s):",
                                   "-1/3",
                                   "    Sub Type 3 - Was un-subscribed from sub.",
                                   "Hit a key...",
                               }));
}

// A coded error is a minus, a number and a text: "-2/NAME" builds the program name DENAME.EXE. The
// unknown code -9 draws nothing, not even an empty row.
TEST_F(DetailScreenTest, ErrorScreenListsErrorsThenDuplicates) {
  on_screen.net_log.errorsgot = store(on_screen.net_log.errormsg,
                                      {"Connection Failure\n", "Sending Data Error: ",
                                       "Receiving Data Error: Line Noise\n", "-2/NAME", "-9/shows nothing"});
  on_screen.net_log.dupeposts[0] = 7;
  // The largest 16-bit value, which would print as -1 if it were taken as signed.
  on_screen.net_log.dupeposts[1] = 65535;
  on_screen.net_log.dupesgot = 2;
  kestravo::display_errors(on_screen.view());
  ASSERT_EQ(waits().size(), 1u);
  EXPECT_EQ(shown(waits()[0]), (std::vector<std::string>{
                                   "Errors:",
                                   "    Connection Failure",
                                   // A text without a line end is followed on its row by the next.
                                   "    Sending Data Error:     Receiving Data Error: Line Noise",
                                   "    Couldn't run DENAME.EXE",
                                   "    Duplicate Post(s) on subtype 7",
                                   "    Duplicate Post(s) on subtype 65535",
                                   "",
                                   "Hit a key...",
                               }));
}

// The heading takes row 1, so item 20 stands in row 21 and its pause in row 22. The closing pause
// comes after a blank row: with exactly twenty items it lands in row 24, with item 20 still the
// last one above it.
TEST_F(DetailScreenTest, ErrorScreenPausesAfterEveryTwentiethItem) {
  struct Pause {
    int row;              // the row of "Hit a key..."
    int item_row;         // the row of the last item shown above it
    const char* item;
  };
  struct Case {
    const char* name;
    int errors;
    int dupes;
    std::vector<Pause> pauses;
  };
  // Duplicates are numbered from 1, so after eighteen errors subtype 2 is the twentieth item and
  // subtype 3 the first after the pause.
  const char* dupe2 = "    Duplicate Post(s) on subtype 2";
  const char* dupe3 = "    Duplicate Post(s) on subtype 3";
  const Case cases[] = {
      // Twenty items pause twice: after the twentieth and at the end.
      {"exactly_twenty", 20, 0, {{22, 21, "    error 20"}, {24, 21, "    error 20"}}},
      // Error texts and duplicate lines share the count.
      {"eighteen_and_three_dupes", 18, 3, {{22, 21, dupe2}, {25, 23, dupe3}}},
      {"nineteen", 19, 0, {{22, 20, "    error 19"}}},
      // Fifty scroll the screen, which is never cleared in between.
      {"fifty", 50, 0, {{22, 21, "    error 20"}, {25, 24, "    error 40"}, {25, 23, "    error 50"}}},
  };
  for (const Case& c : cases) {
    on_screen = {};
    // A console per case gives an empty screen and a list of waits that starts at zero.
    TestConsole fresh("abcdefgh");
    for (int i = 0; i < c.errors; ++i)
      kestravo::copy_text(on_screen.net_log.errormsg[i], ("error " + std::to_string(i + 1) + "\n").c_str());
    on_screen.net_log.errorsgot = static_cast<std::int16_t>(c.errors);
    for (int i = 0; i < c.dupes; ++i) on_screen.net_log.dupeposts[i] = static_cast<std::uint16_t>(i + 1);
    on_screen.net_log.dupesgot = static_cast<std::int16_t>(c.dupes);
    kestravo::display_errors(on_screen.view());
    const auto& at = fresh.keys.screens_at_waits();
    // Must stop here on a mismatch, because the loop below indexes the expected pauses by wait
    // number.
    ASSERT_EQ(at.size(), c.pauses.size()) << c.name;
    for (std::size_t w = 0; w < at.size(); ++w) {
      const Pause& p = c.pauses[w];
      // Rows in the table count from 1 as on the screen, while the recorded rows count from 0.
      EXPECT_EQ(at[w][p.row - 1], "Hit a key...") << c.name << " wait " << w;
      EXPECT_EQ(at[w][p.item_row - 1], p.item) << c.name << " wait " << w;
    }
    EXPECT_EQ(at[0][0], "Errors:") << c.name;
  }
}

// The twentieth text draws nothing but still triggers the pause. It therefore stands one row
// higher than usual, in row 21 (index 20), right below the nineteenth text.
TEST_F(DetailScreenTest, UnknownCodedErrorsCountTowardTheTwenty) {
  for (int i = 0; i < 19; ++i) kestravo::copy_text(on_screen.net_log.errormsg[i], "plain\n");
  kestravo::copy_text(on_screen.net_log.errormsg[19], "-0/unknown");
  on_screen.net_log.errorsgot = 20;
  kestravo::display_errors(on_screen.view());
  ASSERT_EQ(waits().size(), 2u);
  EXPECT_EQ(waits()[0][20], "Hit a key...");
}

// A count above the table size is cut to it, and a negative one is taken as none. What remains is
// the heading, five duplicates, a blank row and the pause.
TEST_F(DetailScreenTest, CountsBeyondTheRecordAreDropped) {
  for (int i = 0; i < kestravo::kMaxDupes; ++i) on_screen.net_log.dupeposts[i] = static_cast<std::uint16_t>(i + 1);
  on_screen.net_log.dupesgot = 9;
  on_screen.net_log.errorsgot = -3;
  kestravo::display_errors(on_screen.view());
  EXPECT_EQ(shown(waits()[0]).size(), 1u + 5u + 2u);
  EXPECT_EQ(waits()[0][5], "    Duplicate Post(s) on subtype 5");
}

// Text is left on the screen before each call; were it not cleared, the headings would not stand
// alone in the first row.
TEST_F(DetailScreenTest, EachScreenClearsTheScreenFirst) {
  kestravo::prf("left over from before");
  kestravo::display_files(on_screen.view());
  kestravo::prf("left over from before");
  kestravo::display_subreqs(on_screen.view());
  kestravo::prf("left over from before");
  kestravo::display_errors(on_screen.view());
  ASSERT_EQ(waits().size(), 3u);
  EXPECT_EQ(waits()[0][0], "Files Received:");
  EXPECT_EQ(waits()[1][0], "Requests for your sub(s):");
  EXPECT_EQ(waits()[2][0], "Errors:");
}

// With no block to be had, a screen must throw before it draws or waits. An error after the
// heading would leave half a list on the screen.
TEST_F(DetailScreenTest, NoScratchBlockStopsBeforeTheList) {
  using Screen = void (*)(const kestravo::ScreenView&);
  for (Screen screen : {&kestravo::display_files, &kestravo::display_subreqs, &kestravo::display_errors}) {
    on_screen = {};
    on_screen.net_log.filesgot = store(on_screen.net_log.gotfile, {"A1.ZIP 1\n"});
    TestConsole fresh("abc");
    platform::limit_block_takes(0);
    EXPECT_THROW(screen(on_screen.view()), platform::OutOfMemory);
    // Lifted before the checks, so the next screen's console is set up without the limit.
    platform::limit_block_takes(-1);
    EXPECT_EQ(row_text(fresh.screen, 1), "") << "nothing of the list is drawn";
    EXPECT_TRUE(fresh.keys.screens_at_waits().empty());
  }
}

// The entry record is filled and the totals are left empty, so any of these texts on the screen
// could only have come from the wrong source.
TEST_F(DetailScreenTest, TotalsViewShowsNothingOfTheEntry) {
  on_screen.net_log.filesgot = store(on_screen.net_log.gotfile, {"ENTRY.ZIP 1\n"});
  on_screen.net_log.errorsgot = store(on_screen.net_log.errormsg, {"entry error\n"});
  on_screen.net_log.subsgot = store(on_screen.net_log.subreqs, {"1/7/12"});
  on_screen.total = 1;
  kestravo::display_files(on_screen.view());
  kestravo::display_errors(on_screen.view());
  kestravo::display_subreqs(on_screen.view());
  for (int row = 1; row <= 25; ++row) {
    const std::string text = row_text(console.screen, row);
    EXPECT_EQ(text.find("ENTRY"), std::string::npos);
    EXPECT_EQ(text.find("entry error"), std::string::npos);
    EXPECT_EQ(text.find("@12"), std::string::npos);
  }
}

}  // namespace
