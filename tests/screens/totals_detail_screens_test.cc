// SPDX-License-Identifier: MIT
// The files, sub-request and error screens of the totals view.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "system/heap.h"
#include "system/program_exit.h"
#include "system/scratch_block.h"
#include "screens/screens.h"
#include "screens/screen_state.h"
#include "support/test_console.h"
#include "totals/total_struct.h"

namespace {

// Shared by the tests in this file; the fixture empties it before and after each one.
testing_support::ScreenState on_screen;

using testing_support::row_colours;
using testing_support::TestConsole;

// The rows of a screen down to its last non-empty one.
std::vector<std::string> used_rows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Fills a table of the totals from its first row and sets the count that belongs to it. The number
// of dropped texts is a separate field, which tests set themselves.
template <std::size_t M, std::size_t N>
void set_texts(char (&table)[M][N], std::int16_t& count, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) kestravo::copy_text(table[i], texts[i].c_str());
  count = static_cast<std::int16_t>(texts.size());
}

class TotalsDetailScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    on_screen = {};
    // Selects the totals as the source for the three screens. Without it they would read the empty
    // entry record.
    on_screen.total = 1;
  }
  void TearDown() override {
    platform::limit_block_takes(-1);
    on_screen = {};
  }

  // The screen at each wait for a key, once the screen has run on a key per
  // wait.
  const std::vector<std::vector<std::string>>& waits() const {
    return console.keys.screens_at_waits();
  }

  // Ten keys are enough for the longest test, which waits four times.
  TestConsole console{std::string(10, ' ')};
};

// The note about dropped texts follows the list directly, above the blank row, and is left out
// entirely when the number is 0.
TEST_F(TotalsDetailScreen, FilesListsEveryTextAndNotesTheDropped) {
  set_texts(on_screen.totals.gotfile, on_screen.totals.filesgot, {"A.B C\n", "mail-to x\n", "D E.F\n"});
  struct Case {
    int dropped;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {0,
       {"Files Received:", "    A B.C", "   Got mail from Group or Net Coordinator.", "    D E.F",
        "", "Hit a key..."}},
      {2,
       {"Files Received:", "    A B.C", "   Got mail from Group or Net Coordinator.", "    D E.F",
        "2 more not shown", "", "Hit a key..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    on_screen.totals.files_dropped = c.dropped;
    // Both cases share one console, so recorded waits add up and only the growth by one can be
    // checked.
    std::size_t before = waits().size();
    kestravo::display_files(on_screen.view());
    ASSERT_EQ(waits().size(), before + 1);
    EXPECT_EQ(used_rows(waits().back()), c.rows);
  }
  // Reads the screen left by the last case, where the note stands in row 5 below the heading and
  // three texts. The case with dropped files must therefore stay last.
  EXPECT_EQ(row_colours(console.screen, 5, 1, 3), "ccc");
}

// The first row counts all stored texts, unknown codes included: four requests and responses with
// known codes plus "9/1/1" and "-2/88" give 6. Unlike the entry view, a response has no raw row,
// and a blank row precedes the pause.
TEST_F(TotalsDetailScreen, SubRequestsStartWithTheCountAndShowResponsesDecodedOnly) {
  set_texts(on_screen.totals.subreqs, on_screen.totals.subsgot,
            {"1/100/5", "-0/77", "4/1234/5678", "-2/88", "9/1/1", "-1/66"});
  // The count line brings no colour of its own.
  kestravo::prf("\006a");
  kestravo::display_subreqs(on_screen.view());
  ASSERT_EQ(waits().size(), 1u);
  const std::vector<std::string> expected = {
      "6",
      "Requests for your sub(s):",
      "    Sub Type 100 - Added @5as a subscriber.",
      "    Sub Type 1234 - @5678 tried to add/drop, but you don't host this sub!",
      "Unknown Request Type",
      "Responses to your request(s):",
      "    Sub Type 77 - Successfully subscribed to sub.",
      "Unknown Response Type",
      "    Sub Type 66 - Was un-subscribed from sub.",
      "",
      "Hit a key...",
  };
  EXPECT_EQ(used_rows(waits()[0]), expected);
  // The colour set before the call survives the clearing of the screen, so the count is drawn in
  // it.
  EXPECT_EQ(row_colours(console.screen, 1, 1, 1), "a");
}

// The count shows 1, the stored text alone; the four dropped ones appear just in the note.
TEST_F(TotalsDetailScreen, SubRequestsOfOnlyResponsesAndDroppedTexts) {
  set_texts(on_screen.totals.subreqs, on_screen.totals.subsgot, {"-0/77"});
  on_screen.totals.subreqs_dropped = 4;
  kestravo::display_subreqs(on_screen.view());
  ASSERT_EQ(waits().size(), 1u);
  const std::vector<std::string> expected = {
      "1",
      "Requests for your sub(s):",
      "Responses to your request(s):",
      "    Sub Type 77 - Successfully subscribed to sub.",
      "4 more not shown",
      "",
      "Hit a key...",
  };
  EXPECT_EQ(used_rows(waits()[0]), expected);
}

TEST_F(TotalsDetailScreen, ErrorsPauseAfterEveryTwentiethLineOfErrorsAndDuplicatePosts) {
  std::vector<std::string> errors;
  for (int i = 1; i <= 45; ++i) {
    // Room for "E45", the line end and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "E%02d\n", i);
    errors.push_back(text);
  }
  set_texts(on_screen.totals.errormsg, on_screen.totals.errorsgot, errors);
  for (int i = 0; i < 15; ++i) on_screen.totals.dupeposts[i] = static_cast<std::uint16_t>(i + 1);
  on_screen.totals.dupesgot = 15;
  kestravo::display_errors(on_screen.view());

  // The checks below index waits 0 to 3, so the test has to stop if there are fewer.
  ASSERT_EQ(waits().size(), 4u);
  // Line 20, 40 and 60 stand right above the pause; the screen scrolls on.
  const char* last_before_pause[] = {"    E20", "    E40", "    Duplicate Post(s) on subtype 15"};
  for (int w = 0; w < 3; ++w) {
    SCOPED_TRACE(w);
    std::vector<std::string> rows = used_rows(waits()[w]);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back(), "Hit a key...");
    EXPECT_EQ(rows[rows.size() - 2], last_before_pause[w]);
  }
  EXPECT_EQ(used_rows(waits()[0]).front(), "Errors:");
  std::vector<std::string> end = used_rows(waits()[3]);
  // Guards the step back of three rows from the end.
  ASSERT_GE(end.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(end.end() - 3, end.end()),
            (std::vector<std::string>{"Hit a key...", "", "Hit a key..."}));
}

// Dropped texts and dropped subtypes are added up, 5 + 2 = 7, in a single note after both lists.
// The coded error "-5/" has nothing behind its slash and still gets its full message on a row of
// its own.
TEST_F(TotalsDetailScreen, ErrorsNoteDroppedTextsAndSubtypesOnOneLine) {
  set_texts(on_screen.totals.errormsg, on_screen.totals.errorsgot, {"-5/", "Connection Failure\n"});
  on_screen.totals.dupeposts[0] = 9;
  on_screen.totals.dupesgot = 1;
  on_screen.totals.errors_dropped = 5;
  on_screen.totals.dupes_dropped = 2;
  kestravo::display_errors(on_screen.view());
  ASSERT_EQ(waits().size(), 1u);
  const std::vector<std::string> expected = {
      "Errors:",
      "    Unwanted Netedit message",
      "    Connection Failure",
      "    Duplicate Post(s) on subtype 9",
      "7 more not shown",
      "",
      "Hit a key...",
  };
  EXPECT_EQ(used_rows(waits()[0]), expected);
}

// The screens share one console, so the list of waits has to stay empty through all three passes.
// The limit is set anew for each screen and lifted after its checks.
TEST_F(TotalsDetailScreen, WithoutAScratchBlockEachScreenStopsWithError1) {
  void (*const screens[])(const kestravo::ScreenView&) = {
      kestravo::display_files, kestravo::display_subreqs, kestravo::display_errors};
  for (auto screen : screens) {
    platform::limit_block_takes(0);
    EXPECT_THROW(screen(on_screen.view()), platform::OutOfMemory);
    EXPECT_TRUE(waits().empty()) << "no pause before the stop";
    platform::limit_block_takes(-1);
  }
}

}  // namespace
