// SPDX-License-Identifier: MIT
#include "screens/coded_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_console.h"

namespace {

using kestravo::RequestWording;
using testing_support::row_colours;
using testing_support::row_text;
using testing_support::TestConsole;

// What a writer leaves on a fresh screen: the first three rows and the row
// the cursor ends on.
struct Shown {
  std::vector<std::string> rows;
  int cursor_row;
};

// The writers take no console argument, so the TestConsole has to exist before write runs. The
// rows are copied into the result because the console ends with this function.
Shown shown(const std::function<void()>& write) {
  TestConsole console;
  write();
  return {{row_text(console.screen, 1), row_text(console.screen, 2), row_text(console.screen, 3)},
          console.screen.row()};
}

// One form of case serves the error, request, response and file lines. Expected rows carry no
// trailing blanks: "Sending Data Error: " is stored with one but compared without it.
struct LineCase {
  const char* text;
  std::vector<std::string> rows;  // rows 1 to 3
  int cursor_row;
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.text; }

class ErrorLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ErrorLineTest, DecodesTheStoredText) {
  const LineCase& c = GetParam();
  Shown s = shown([&] { kestravo::write_error_line(c.text); });
  EXPECT_EQ(s.rows, c.rows) << c.text;
  EXPECT_EQ(s.cursor_row, c.cursor_row) << c.text;
}

// A leading '-' marks a coded text whose fields are split at '/': "-1/12/3456" is code 1 with the
// fields 12 and 3456. Known codes end their own line, so the cursor goes to row 2 even though the
// text has no line end. Unknown or empty codes write nothing and leave it on row 1.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, ErrorLineTest,
    ::testing::Values(
        LineCase{"Connection Failure\n", {"    Connection Failure", "", ""}, 2},
        // A plain text without a line end leaves the cursor on its row.
        LineCase{"Sending Data Error: ", {"    Sending Data Error:", "", ""}, 1},
        LineCase{"-1/12/3456", {"    Unknown Subtype 12 from @3456", "", ""}, 2},
        LineCase{"-2/NAME", {"    Couldn't run DENAME.EXE", "", ""}, 2},
        LineCase{"-3/NAME", {"    Bad DENAME.EXE", "", ""}, 2},
        LineCase{"-4/77", {"    Unknown message type 77", "", ""}, 2},
        LineCase{"-5/whatever follows", {"    Unwanted Netedit message", "", ""}, 2},
        LineCase{"-6/", {"    Outdated network update", "", ""}, 2},
        LineCase{"-7/1234/GENERAL", {"    Did not allow @1234 to post on GENERAL", "", ""}, 2},
        LineCase{"-8/A/B", {"    Out of Memory for type A/B", "", ""}, 2},
        LineCase{"-9/x/y", {"", "", ""}, 1},
        LineCase{"-/x", {"", "", ""}, 1},
        // Missing fields are empty texts.
        LineCase{"-1/12", {"    Unknown Subtype 12 from @", "", ""}, 2},
        LineCase{"-7/", {"    Did not allow @ to post on", "", ""}, 2},
        // A field keeps the line end of its log line; one more line end follows.
        LineCase{"-2/X\n", {"    Couldn't run DEX", ".EXE", ""}, 3},
        LineCase{"-1/12/34\n", {"    Unknown Subtype 12 from @34", "", ""}, 3},
        // Log texts are arguments, never formats.
        LineCase{"-2/%s%n", {"    Couldn't run DE%s%n.EXE", "", ""}, 2},
        LineCase{"100%s %n\n", {"    100%s %n", "", ""}, 2}));

TEST(ErrorLine, Colours) {
  TestConsole console;
  // The coded line ends its own row, so the plain text that follows starts on row 2 of the same
  // console.
  kestravo::write_error_line("-1/12/34");
  kestravo::write_error_line("Plain\n");
  // "    Unknown Subtype 12 from @34"
  EXPECT_EQ(row_colours(console.screen, 1, 1, 31), "7777bbbbbbbbbbbbbbbbccccccccfcc");
  // Each digit is the colour of one cell: four grey cells of indent, then "Plain" in light red.
  EXPECT_EQ(row_colours(console.screen, 2, 1, 9), "7777ccccc");
}

class RequestLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RequestLineTest, DecodesTheEntryWording) {
  const LineCase& c = GetParam();
  Shown s = shown([&] { kestravo::write_request_line(c.text, RequestWording::entry); });
  EXPECT_EQ(s.rows, c.rows) << c.text;
  EXPECT_EQ(s.cursor_row, c.cursor_row) << c.text;
}

// The fields are code, subtype and node. An empty code, as in "/7/1234", is unknown and not taken
// for code 0. The unknown wording has no indent, unlike the known ones, and missing fields leave
// their place in the sentence empty: "1" gives "Sub Type  - Added @as", with two blanks where the
// subtype would be.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, RequestLineTest,
    ::testing::Values(
        LineCase{"0/7/1234",
                 {"    Sub Type 7 - @1234Tried to subscribe, but this sub is not REQuestable!", "", ""},
                 2},
        LineCase{"1/7/1234", {"    Sub Type 7 - Added @1234as a subscriber.", "", ""}, 2},
        LineCase{"2/7/1234", {"    Sub Type 7 - Removed @1234from sub.", "", ""}, 2},
        LineCase{"3/7/1234", {"    Sub Type 7 - @1234tried to re-subscribe!", "", ""}, 2},
        LineCase{"4/7/1234",
                 {"    Sub Type 7 - @1234tried to add/drop, but you don't host this sub!", "", ""}, 2},
        LineCase{"5/7/1234", {"Unknown Request Type", "", ""}, 2},
        LineCase{"/7/1234", {"Unknown Request Type", "", ""}, 2},
        // The node text holds 9 characters.
        LineCase{"1/7/1234567890123", {"    Sub Type 7 - Added @123456789as a subscriber.", "", ""}, 2},
        LineCase{"1/7", {"    Sub Type 7 - Added @as a subscriber.", "", ""}, 2},
        LineCase{"1", {"    Sub Type  - Added @as a subscriber.", "", ""}, 2},
        LineCase{"1/%n%s/%s%n", {"    Sub Type %n%s - Added @%s%nas a subscriber.", "", ""}, 2}));

TEST(RequestLine, TotalsWordingOfCode4HasABlankBeforeTried) {
  // Code 4 is the case where the wording argument changes the text: the entry wording runs
  // "@1234tried" together, while this one separates them.
  Shown s = shown([] { kestravo::write_request_line("4/7/1234", RequestWording::totals); });
  EXPECT_EQ(s.rows[0], "    Sub Type 7 - @1234 tried to add/drop, but you don't host this sub!");
  // The other codes read the same in both wordings.
  Shown t = shown([] { kestravo::write_request_line("3/7/1234", RequestWording::totals); });
  EXPECT_EQ(t.rows[0], "    Sub Type 7 - @1234tried to re-subscribe!");
}

TEST(RequestLine, Colours) {
  TestConsole console;
  // By cell: 4 of indent, 9 for "Sub Type ", the subtype 7, 3 for " - ", the "@", 2 for the node
  // 12, then the sentence. The REQ of "REQuestable" has colour 3 to stand out from the light cyan
  // around it.
  kestravo::write_request_line("0/7/12", RequestWording::entry);
  // "    Sub Type 7 - @12Tried to subscribe, but this sub is not REQuestable!"
  const std::string expected = "7777bbbbbbbbbcfff" "f" "cc" +
                               std::string(std::string("Tried to subscribe, but this sub is not ").size(), 'b') +
                               "333" "bbbbbbbb";
  EXPECT_EQ(row_colours(console.screen, 1, 1, static_cast<int>(expected.size())), expected);
}

TEST(ResponseLine, DecodesEachCode) {
  // The code is what follows the '-', so "-" alone has an empty code and is unknown. "-0" is known
  // but has no subtype, which leaves two blanks before the dash.
  const LineCase cases[] = {
      {"-0/7", {"    Sub Type 7 - Successfully subscribed to sub.", "", ""}, 2},
      {"-1/7", {"    Sub Type 7 - Was un-subscribed from sub.", "", ""}, 2},
      {"-2/7", {"Unknown Response Type", "", ""}, 2},
      {"-", {"Unknown Response Type", "", ""}, 2},
      {"-0", {"    Sub Type  - Successfully subscribed to sub.", "", ""}, 2},
  };
  for (const LineCase& c : cases) {
    Shown s = shown([&] { kestravo::write_response_line(c.text); });
    EXPECT_EQ(s.rows, c.rows) << c.text;
    EXPECT_EQ(s.cursor_row, c.cursor_row) << c.text;
  }
}

TEST(ResponseLine, UnknownIsLightRed) {
  TestConsole console;
  kestravo::write_response_line("-2/7");
  // "Unknown Response Type" is 21 characters and starts in column 1, so the whole text is covered.
  EXPECT_EQ(row_colours(console.screen, 1, 1, 21), std::string(21, 'c'));
}

class FileLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FileLineTest, ShowsTheText) {
  const LineCase& c = GetParam();
  Shown s = shown([&] { kestravo::write_file_line(c.text); });
  EXPECT_EQ(s.rows, c.rows) << c.text;
  EXPECT_EQ(s.cursor_row, c.cursor_row) << c.text;
}

// The text is split at blanks and dots, and runs of them count as one, so "  A1..ZIP   1234" reads
// like "A1.ZIP 1234". The tokens are put back as first, blank, second, dot, third; with only two
// tokens the dot still stands, as in "A ZIP.". The test for "mail-to" wins over the one for "Sent"
// when a line holds both.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, FileLineTest,
    ::testing::Values(
        LineCase{"A1.ZIP 1234\n", {"    A1 ZIP.1234", "", ""}, 2},
        LineCase{"  A1..ZIP   1234\n", {"    A1 ZIP.1234", "", ""}, 2},
        LineCase{"x mail-to Sent\n", {"   Got mail from Group or Net Coordinator.", "", ""}, 2},
        LineCase{"Sent 3 subs\n", {"   Sent sub info", "", ""}, 2},
        LineCase{"Mail-to x.sent\n", {"    Mail-to x.sent", "", ""}, 2},  // both tests are case-sensitive
        // Cut to its field: no line end of its own, the line is ended anyway.
        LineCase{"ABCDEFGH.ZIP 1234567", {"    ABCDEFGH ZIP.1234567", "", ""}, 2},
        // Tokens after the third are not shown.
        LineCase{"A.B.C.D\n", {"    A B.C", "", ""}, 2},
        LineCase{"A.ZIP", {"    A ZIP.", "", ""}, 2},
        LineCase{"%s.%n %d\n", {"    %s %n.%d", "", ""}, 2}));

TEST(FileLine, Colours) {
  TestConsole console;
  kestravo::write_file_line("A1.ZIP 1234\n");
  // The blank after "A1" belongs to the light cyan name, "ZIP" and "1234" are light red, and the
  // dot between them is light cyan again: 4 + 3 + 3 + 1 + 4 = 15 cells.
  EXPECT_EQ(row_colours(console.screen, 1, 1, 15), "7777bbbcccbcccc");
}

TEST(DuplicateLine, ShowsTheSubtypeUnsigned) {
  TestConsole console;
  // 40000 is above 32767, so it would come out negative if it passed through a signed 16-bit
  // number on its way to the screen.
  kestravo::write_duplicate_line(40000);
  EXPECT_EQ(row_text(console.screen, 1), "    Duplicate Post(s) on subtype 40000");
  EXPECT_EQ(row_colours(console.screen, 1, 1, 38), "7777" + std::string(29, 'b') + "ccccc");
  EXPECT_EQ(console.screen.row(), 2);
}

}  // namespace
