// SPDX-License-Identifier: MIT
// The connection-line rules: connection text, protocol, and the plain error
// texts of failed calls and transfer errors with their reasons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/connection_rules.h"
#include "log/net_struct.h"
#include "log_fixture.h"

namespace {

// Feeds short log lines through parse_lines and checks what the resulting record holds: the
// connection text, the protocol and the list of error texts. Each table row pairs input lines with
// the full expected result, and two parameterized tests run every row, once with plain newlines
// and once with a carriage return before each. Plain tests then check the reason given for each
// code and what happens when the array of error texts is full. Those last tests fill the array
// with repeated lines first, so that the line of interest meets the last free place.
struct ConnectionCase {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it
  // must be unique and made of letters, digits or underscores.
  const char* name;
  // A std::string, because some rows hold a zero byte that a plain C string would end at.
  std::string lines;  // the lines after the header
  std::string connstr;
  std::string used;
  // In the order the texts are stored, each with its newline where one was kept.
  std::vector<std::string> errors;
};

// gtest finds this by the argument's type, so it must stay in the struct's namespace; without it a
// failure would print the struct's raw bytes.
void PrintTo(const ConnectionCase& c, std::ostream* os) { *os << c.name; }

// The two pointers are taken as a range: each row of errormsg from the first up to errorsgot
// becomes one string, read up to its zero byte. With errorsgot 0 the list is empty.
std::vector<std::string> error_texts(const kestravo::net_struct& r) {
  return {r.errormsg, r.errormsg + r.errorsgot};
}

// LogTest already brings gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class ConnectionLines : public log_fixture::LogTest,
                        public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ConnectionLines, FillConnectionFieldsAndErrors) {
  const ConnectionCase& c = GetParam();
  const kestravo::net_struct& r = parse_lines(c.lines);
  EXPECT_EQ(std::string(r.connstr), c.connstr);
  EXPECT_EQ(std::string(r.used), c.used);
  // Comparing whole lists checks count, order and text at once, so a row with {} also demands that
  // no error text was added.
  EXPECT_EQ(error_texts(r), c.errors);
}

// Lines that end in a carriage return and a newline give what the same
// lines ending in a newline give.
TEST_P(ConnectionLines, AreTheSameWithCarriageReturns) {
  const ConnectionCase& c = GetParam();
  std::string crlf;
  // Goes by the string's length, so zero bytes are carried over. A row without a newline is simply
  // parsed again unchanged.
  for (char ch : c.lines) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const kestravo::net_struct& r = parse_lines(crlf);
  EXPECT_EQ(std::string(r.connstr), c.connstr);
  EXPECT_EQ(std::string(r.used), c.used);
  // The return must be gone before the cut to 80: "Tried", 74 letters and the newline make exactly
  // 80, and a return counted among them would push the newline out.
  EXPECT_EQ(error_texts(r), c.errors);
}

// Ten more than the 50 characters the connection text keeps.
const std::string k60(60, 'x');

// Two characters come off the quoted piece whatever they are: "Cat BBS'" and its newline leave
// "Cat BBS", but a piece ended by a comma has no newline, so "USR 14400'" loses a digit too and
// gives "USR 1440". The protocol word loses one in the same way: the newline of "ZMODEM", the
// colon of "Used:".
INSTANTIATE_TEST_SUITE_P(
    Rules, ConnectionLines,
    ::testing::Values(
        ConnectionCase{"QuotedTextToTheNewline", "-Connected to 'Cat BBS'\n", "Cat BBS", "", {}},
        ConnectionCase{"QuotedTextToTheCommaLessTwo", "-Connected 'USR 14400', ARQ\n", "USR 1440",
                       "", {}},
        ConnectionCase{"NoApostropheGivesEmpty", "-Connected\n", "", "", {}},
        ConnectionCase{"PieceShorterThanTwoGivesEmpty", "-Connected 'x", "", "", {}},
        ConnectionCase{"ConnectionTextCutToFifty", "-Connected '" + k60 + "'\n",
                       std::string(50, 'x'), "", {}},
        ConnectionCase{"LastConnectedLineDecides", "-Connected 'one'\n-Connected 'two'\n", "two",
                       "", {}},
        ConnectionCase{"ProtocolIsTheSecondWordLessOne", "-Used ZMODEM\n", "", "ZMODEM", {}},
        ConnectionCase{"ProtocolSecondWordEvenAfterALabel", "-Protocol Used: Zmodem\n", "", "Used",
                       {}},
        ConnectionCase{"ProtocolMissingGivesEmpty", "-Used\n", "", "", {}},
        ConnectionCase{"ProtocolCutToTwenty", "-Used " + std::string(30, 'P') + "\n", "",
                       std::string(20, 'P'), {}},
        ConnectionCase{"LastUsedLineDecides", "-Used A1\n-Used B2\n", "", "B2", {}},
        // The split for "Connected" cuts the line at its apostrophe, so the
        // later tests no longer see "Used" or "Tried".
        ConnectionCase{"SplitHidesLaterPhrases", "-Connected 'Host' Used ZMODEM Tried\n",
                       "Host' Used ZMODEM Trie", "", {}},
        ConnectionCase{"PhrasesBeforeTheApostropheStillSeen", "-Used X Connected 'Host'\n",
                       "Host", "", {}},
        ConnectionCase{"TriedFromTheFirstCapitalT", "-Call Tried 3 times\n", "", "",
                       {"Tried 3 times\n"}},
        ConnectionCase{"TriedFromAnEarlierCapitalT", "-The Tried line\n", "", "",
                       {"The Tried line\n"}},
        ConnectionCase{"TriedTextCutToEighty", "-Tried" + std::string(77, 'z'), "", "",
                       {"Tried" + std::string(75, 'z')}},
        // The newline is a character of the text: kept while it fits.
        ConnectionCase{"TriedTextOfEightyWithItsNewline", "-Tried" + std::string(74, 'z') + "\n",
                       "", "", {"Tried" + std::string(74, 'z') + "\n"}},
        ConnectionCase{"TriedTextCutToEightyBeforeItsNewline",
                       "-Tried" + std::string(75, 'z') + "\n", "", "",
                       {"Tried" + std::string(75, 'z')}},
        ConnectionCase{"ConnectionFailure", "-Connection Failure at 12:00\n", "", "",
                       {"Connection Failure\n"}},
        ConnectionCase{"TriedAndConnectionFailureInOrder", "-Tried: Connection Failure\n", "", "",
                       {"Tried: Connection Failure\n", "Connection Failure\n"}},
        ConnectionCase{"SendingWithCodeFour", "-(4) Sending aborted\n", "", "",
                       {"Sending Data Error: Bad Password\n"}},
        ConnectionCase{"SendingWithCodeThree", "-3) Sending aborted\n", "", "",
                       {"Sending Data Error: Line Noise\n"}},
        ConnectionCase{"ReceivingBeginningWithAWordIsCodeZero", "-Receiving aborted (3)\n", "", "",
                       {"Receiving Data Error: No Network\n"}},
        ConnectionCase{"OtherCodeIsUnknown", "-(7)Receiving\n", "", "",
                       {"Receiving Data Error: Unknown Error\n"}},
        ConnectionCase{"DoubledParenthesesPassedOver", "-((3)) Receiving\n", "", "",
                       {"Receiving Data Error: Line Noise\n"}},
        ConnectionCase{"SendingAndReceivingOnlyTheSecondGetsTheReason",
                       "-(3) Sending and Receiving\n", "", "",
                       {"Sending Data Error: ", "Receiving Data Error: Line Noise\n"}},
        ConnectionCase{"EmptyLineText", "-\n", "", "", {}},
        // A zero byte ends the line text: phrases behind it are not seen,
        // near the start of a line and far into it alike.
        ConnectionCase{"PhraseAfterAZeroByteNotSeen",
                       "-Hang" + std::string(1, '\0') + " Connection Failure\n", "", "", {}},
        ConnectionCase{"PhraseAfterALaterZeroByteNotSeen",
                       "-Tried" + std::string(20, '.') + std::string("\0Connection Failure\n", 20),
                       "", "", {"Tried" + std::string(20, '.')}},
        ConnectionCase{"LinesWithoutPhrasesChangeNothing", "-Dialing 555-1234\n-Hangup\n", "", "",
                       {}}),
    [](const ::testing::TestParamInfo<ConnectionCase>& i) { return std::string(i.param.name); });

TEST(TransferErrorReason, ByCode) {
  EXPECT_STREQ(kestravo::transfer_error_reason(0), "No Network\n");
  EXPECT_STREQ(kestravo::transfer_error_reason(3), "Line Noise\n");
  EXPECT_STREQ(kestravo::transfer_error_reason(4), "Bad Password\n");
  // Codes between, just past and far outside the known ones, negative included, share one text.
  for (int code : {1, 2, 5, -1, 32767}) EXPECT_STREQ(kestravo::transfer_error_reason(code), "Unknown Error\n");
}

using ErrorCapacity = log_fixture::LogTest;

std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// The 49 failures take places 0 to 48 and "Tried once" takes 49, so "Tried twice" finds no room
// and the count stays at 50.
TEST_F(ErrorCapacity, FiftiethTextKeptFurtherDropped) {
  const auto& r = parse_lines(repeat("-Connection Failure\n", 49) +
                                           "-Tried once\n-Tried twice\n\n+F.ZIP\n");
  // Stops the test on a wrong count, since place 49 means something only if it was filled.
  ASSERT_EQ(r.errorsgot, 50);
  EXPECT_STREQ(r.errormsg[49], "Tried once\n");
  EXPECT_EQ(r.filesgot, 1) << "the lines after a full array are still read";
}

// The reason belongs to the text of its own line: when that text is dropped
// the reason is not appended to an earlier one.
TEST_F(ErrorCapacity, ReasonOfADroppedTextGoesNowhere) {
  // "Sending" takes place 49 and the text for "Receiving" is dropped. The reason for code 3 goes
  // with the second text, so place 49 must not become "Sending Data Error: Line Noise".
  const auto& r = parse_lines(repeat("-Connection Failure\n", 49) +
                                           "-(3) Sending and Receiving\n");
  ASSERT_EQ(r.errorsgot, 50);
  EXPECT_STREQ(r.errormsg[49], "Sending Data Error: ");
}

}  // namespace
