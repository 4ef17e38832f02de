// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "support/test_console.h"

namespace {

using testing_support::row_colours;
using testing_support::row_text;
using testing_support::TestConsole;

// Checks how prf and pr turn colour escapes inside a text into cell attributes, and which binding
// console_screen returns. Byte 6 before a code sets the foreground and byte 2 before a digit from
// 0 to 7 the background, while code G makes the next foreground blink. In an attribute the low
// four bits are the foreground, the next three the background and the top bit blink. The
// parameterised cases each write one text to a fresh console; the tests after them cover line
// ends, scrolling, arguments, the length limit and nested bindings.
struct EscapeCase {
  const char* name;
  std::string text;           // written with one prf("%s")
  unsigned char start_attr;   // attribute before the text
  std::string shown;          // row 1 as text
  std::string colours;        // foreground per cell of what is shown
  unsigned char end_attr;     // attribute after the text
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, WritesCellsAndLeavesColours) {
  const EscapeCase& c = GetParam();
  TestConsole console;
  console.screen.set_attr(c.start_attr);
  kestravo::prf("%s", c.text.c_str());
  EXPECT_EQ(row_text(console.screen, 1), c.shown);
  // The width comes from shown, not from colours, because a blinking cell takes two characters
  // there: one cell in blinking c reads "c*".
  EXPECT_EQ(row_colours(console.screen, 1, 1, static_cast<int>(c.shown.size())), c.colours);
  EXPECT_EQ(console.screen.attr(), c.end_attr);
}

// Octal escapes end after three digits, so "\0060a" is byte 6, code 0 and a visible a. In
// blink_joins_later_code, x is no colour code, so x and y keep e from 0x0E and the blink waits for
// the c: z gets 0x8C. In blink_then_code_letter the a is taken as the code and only b is shown.
INSTANTIATE_TEST_SUITE_P(
    ColourEscapes, EscapeTest,
    ::testing::Values(
        EscapeCase{"digits", "\0060a\0069b", 0x07, "ab", "09", 0x09},
        EscapeCase{"letters_and_lower_case", "\006Aa\006fb\006cc", 0x07, "abc", "afc", 0x0C},
        EscapeCase{"blink_code", "\006Gc*", 0x07, "*", "c*", 0x8C},
        EscapeCase{"lower_case_blink", "\006gc*", 0x07, "*", "c*", 0x8C},
        EscapeCase{"blink_then_second_escape", "\006G\006c*", 0x07, "*", "c*", 0x8C},
        EscapeCase{"blink_joins_later_code", "\006Gxy\006cz", 0x0E, "xyz", "eec*", 0x8C},
        EscapeCase{"blink_then_code_letter", "\006Gab", 0x07, "b", "a*", 0x8A},
        EscapeCase{"blink_applies_once", "\006Gcx\006dy", 0x07, "xy", "c*d", 0x0D},
        EscapeCase{"unknown_code_shown", "\006:x", 0x07, ":x", "77", 0x07},
        EscapeCase{"double_escape", "\006\006cx", 0x07, "x", "c", 0x0C},
        EscapeCase{"escape_at_end", "ab\006", 0x07, "ab", "77", 0x07},
        EscapeCase{"blink_at_end_forgotten", "ab\006G", 0x07, "ab", "77", 0x07},
        EscapeCase{"background_at_end", "ab\002", 0x07, "ab", "77", 0x07},
        EscapeCase{"background_unknown_shown", "\0029", 0x07, "9", "7", 0x07},
        // The digits 0 to 7 are the backgrounds; 8 is the first that is none.
        EscapeCase{"background_digit_0", "\0020x", 0x5C, "x", "c", 0x0C},
        EscapeCase{"background_digit_7", "\0027x", 0x0C, "x", "c", 0x7C},
        EscapeCase{"background_digit_8_shown", "\0028x", 0x1C, "8x", "cc", 0x1C},
        EscapeCase{"background_keeps_foreground", "\006c\0024x", 0x07, "x", "c", 0x4C},
        EscapeCase{"background_keeps_blink", "\006Gc\0021x", 0x07, "x", "c*", 0x9C},
        EscapeCase{"colour_keeps_background", "\0023\006ex", 0x07, "x", "e", 0x3E}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColourText, LineEndResetsToLightGreyButKeepsBackground) {
  TestConsole console;
  kestravo::prf("\0022\006Gcab\ncd");
  EXPECT_EQ(row_text(console.screen, 1), "ab");
  EXPECT_EQ(row_text(console.screen, 2), "cd");
  // The first row was written in 0xAC: blink, background 2, foreground c. The line end drops the
  // blink and sets foreground 7, which leaves 0x27.
  EXPECT_EQ(console.screen.at(1, 2).attr, 0x27);
  EXPECT_EQ(console.screen.col(), 3);
}

// A line end on the last row scrolls; the new row is blank in the
// background in force and light grey, as the line end leaves the colours.
TEST(ColourText, ScrollUnderAColourFillsTheNewRowWithTheLineEndsColours) {
  TestConsole console;
  kestravo::move_cursor(1, 25);
  kestravo::prf("\0024\006eab\n");
  // The scroll moved the text up from row 25 with its own 0x4E, while the new row gets 0x47: the
  // same background 4, but foreground 7.
  EXPECT_EQ(row_text(console.screen, 24), "ab");
  EXPECT_EQ(console.screen.at(1, 24).attr, 0x4E);
  for (int col = 1; col <= platform::kColumns; ++col) {
    EXPECT_EQ(console.screen.at(col, 25).ch, ' ') << col;
    EXPECT_EQ(console.screen.at(col, 25).attr, 0x47) << col;
  }
  EXPECT_EQ(console.screen.row(), 25);
  EXPECT_EQ(console.screen.col(), 1);
}

TEST(ColourText, ColoursCarryFromOneTextToTheNext) {
  TestConsole console;
  kestravo::prf("\006eCommand: ");
  kestravo::prf("Q");
  // The escape takes no cell and "Command: " fills nine, so Q stands in column 10.
  EXPECT_EQ(console.screen.at(10, 1).attr, 0x0E);
}

TEST(ColourText, EscapesArrivingThroughAnArgumentAct) {
  TestConsole console;
  kestravo::prf("<%s>", "\006cred");
  EXPECT_EQ(row_text(console.screen, 1), "<red>");
  // The colour starts inside the argument but runs on over the closing bracket, which belongs to
  // the format.
  EXPECT_EQ(row_colours(console.screen, 1, 1, 5), "7cccc");
}

TEST(ColourText, FormatDirectivesInAnArgumentAreShownAsText) {
  TestConsole console;
  // The argument must not be read as a format again: its %s and %n would have no arguments to
  // match.
  kestravo::prf("%s", "100%s %n");
  EXPECT_EQ(row_text(console.screen, 1), "100%s %n");
}

TEST(ColourText, FormattedTextIsCutAt511Characters) {
  TestConsole console;
  std::string long_text(600, 'x');
  kestravo::prf("%s", long_text.c_str());
  // 511 characters: six full rows and 31 on the seventh.
  EXPECT_EQ(row_text(console.screen, 7), std::string(31, 'x'));
  // Uncut, the 600 characters would fill seven rows and leave 40 on this one.
  EXPECT_EQ(row_text(console.screen, 8), "");
}

TEST(ColourText, PrRewritesOnlyItsOwnBuffer) {
  TestConsole console;
  // A writable array, not a pointer to a literal, because pr changes the buffer it is given.
  char text[] = "\006Gcz";
  kestravo::pr(text);
  EXPECT_EQ(text[1], '\006');  // the blink code became an escape
  EXPECT_EQ(console.screen.at(1, 1).attr, 0x8C);
}

}  // namespace

namespace {

TEST(ConsoleBinding, TheLatestLiveBindingIsInForceWhateverOrderTheyEnd) {
  // Holds only if no console bound by an earlier test is still alive.
  EXPECT_THROW(kestravo::console_screen(), std::logic_error) << "nothing is bound yet";
  auto first = std::make_unique<TestConsole>();
  auto second = std::make_unique<TestConsole>();
  EXPECT_EQ(&kestravo::console_screen(), &second->screen);
  first.reset();  // an earlier binding ends first
  // Ending a binding that is not the latest must leave the one in force alone.
  EXPECT_EQ(&kestravo::console_screen(), &second->screen);
  {
    TestConsole third;
    EXPECT_EQ(&kestravo::console_screen(), &third.screen);
  }
  // The end of third brings back second, the latest binding still alive.
  EXPECT_EQ(&kestravo::console_screen(), &second->screen);
  second.reset();
  EXPECT_THROW(kestravo::console_screen(), std::logic_error);
}

}  // namespace
