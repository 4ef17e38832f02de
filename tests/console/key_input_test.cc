// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "system/program_exit.h"
#include "support/test_console.h"

namespace {

using testing_support::key_codes;
using testing_support::row_text;
using testing_support::TestConsole;

// Feeds scripted key codes to onek, pause and read_reply, then checks what they return and what
// they leave on the screen model. Each test builds its TestConsole before the first kestravo call,
// since those calls take no console argument and work on the one just set up. The reply cases
// share one body, which compares the buffer and the echoed row separately because the two can
// differ.
TEST(Onek, AcceptsLowerCaseAndEchoesUpperCase) {
  TestConsole console("xq");
  console.screen.set_attr(0x0F);
  EXPECT_EQ(kestravo::onek("Q?"), 'Q');
  EXPECT_EQ(row_text(console.screen, 1), "Q");
  EXPECT_EQ(console.screen.at(1, 1).attr, 0x0F);
  EXPECT_EQ(console.screen.row(), 2);
  EXPECT_EQ(console.screen.col(), 1);
  EXPECT_EQ(console.keys.keys_taken(), 2u);  // x refused silently
}

TEST(Onek, CursorKeyOffersItsScanCodeAsACharacter) {
  // PgDn arrives as 0 and 81 ('Q'): the 0 is refused, the scan code taken.
  TestConsole console(std::vector<int>{0, 81});
  EXPECT_EQ(kestravo::onek("Q?"), 'Q');
}

// The x is refused, so onek reads again and finds the script used up; only the exception ends its
// wait.
TEST(Onek, EndOfInputThrows) {
  TestConsole console("x");
  EXPECT_THROW(kestravo::onek("Q"), platform::EndOfInput);
}

TEST(Pause, TakesOneCodeOnly) {
  TestConsole console(std::vector<int>{0, 72, 'q'});
  kestravo::pause();
  EXPECT_EQ(row_text(console.screen, 1), "Hit a key...");
  // pause took just the 0 of the pair 0, 72, so the scan code is still the next key to be read.
  EXPECT_EQ(kestravo::read_key_code(), 72);
}

struct ReplyCase {
  const char* name;
  std::vector<int> keys;
  std::string reply;
  std::string echo;
  bool from_terminal = false;  // a line feed is no Enter there
};

// Test names say which case failed; the default would print its bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, ReadsWhatTheBufferHolds) {
  const ReplyCase& c = GetParam();
  TestConsole console(c.keys);
  console.keys.line_feed_is_text = c.from_terminal;
  char gstr[5] = "zzzz";
  kestravo::read_reply(gstr, sizeof gstr);
  EXPECT_EQ(std::string(gstr), c.reply);
  EXPECT_EQ(row_text(console.screen, 1), c.echo);
}

std::vector<int> with_enter(const std::string& text) {
  std::vector<int> k = key_codes(text);
  k.push_back('\r');
  return k;
}

// Byte by byte: Enter ends the reply, backspace removes the last byte kept,
// a cursor key is nothing, and every other byte is kept and echoed as its
// glyph, a control byte (Tab, Ctrl-A, a lone Esc) too.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    ::testing::Values(
        ReplyCase{"plain", with_enter("12"), "12", "12"},
        ReplyCase{"line_feed_ends_a_transcript_reply", key_codes("7\n"), "7", "7"},
        ReplyCase{"line_feed_is_kept_on_a_terminal", with_enter("7\n3"), "7\n3", "7\n3", true},
        ReplyCase{"carriage_return_ends_on_a_terminal", key_codes("7\r3"), "7", "7", true},
        ReplyCase{"cut_at_capacity", with_enter("123456"), "1234", "1234"},
        ReplyCase{"backspace_edits", with_enter("12\b3"), "13", "13"},
        ReplyCase{"delete_edits", with_enter("12\x7f" "3"), "13", "13"},
        ReplyCase{"backspace_on_empty", with_enter("\b\b5"), "5", "5"},
        ReplyCase{"tab_kept", with_enter("3\t4"), "3\t4", "3\t4"},
        ReplyCase{"ctrl_a_kept", with_enter("\x01" "3"), "\x01" "3", "\x01" "3"},
        ReplyCase{"lone_esc_kept", with_enter("1\x1b" "2"), "1\x1b" "2", "1\x1b" "2"},
        ReplyCase{"bell_kept_as_its_glyph", with_enter("\x07" "1"), "\x07" "1", "\x07" "1"},
        ReplyCase{"control_bytes_count_to_capacity", with_enter("\x01\x02\x03\x04\x05"),
                  "\x01\x02\x03\x04", "\x01\x02\x03\x04"},
        ReplyCase{"backspace_removes_a_control_byte", with_enter("\x01\b5"), "5", "5"},
        ReplyCase{"cursor_key_ignored", std::vector<int>{'4', 0, 72, '\r'}, "4", "4"},
        ReplyCase{"end_of_input_is_empty", key_codes("34"), "", "34"},
        ReplyCase{"empty", with_enter(""), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reply, EnterEndsTheLine) {
  TestConsole console(with_enter("3"));
  char gstr[5];
  kestravo::read_reply(gstr, sizeof gstr);
  EXPECT_EQ(console.screen.row(), 2);
  EXPECT_EQ(console.screen.col(), 1);
}

}  // namespace
