// SPDX-License-Identifier: MIT
// The header line: fields by position, the 'T' markers at offsets 30 and 39,
// and the network text that loses its last character read.
#include <gtest/gtest.h>

#include <string>

#include "log/net_struct.h"
#include "log_fixture.h"

namespace {

using log_fixture::Header;

// Checks how the parser cuts an entry's header line into node, direction, amounts, date, time and
// network by character position. A case supplies a whole log, the fixture indexes it and parses
// its first entry, and seven fields of the record are compared. Most logs come from the fixture's
// header builder with one or more pieces replaced, while others are written out to break or
// shorten the layout. The last tests look past the header: at an overlong network text, at a
// header with no lines after it and at a second entry.
struct HeaderCase {
  const char* name;
  std::string log;  // the whole log; the entry parsed is its first
  // Expected after reduction to 16 bits: "-1" in the log reads as 65535, and 40000 stays positive.
  unsigned node;
  // The direction's character code, unchecked by the parser: 'f' and even a blank are kept, and 0
  // means the log ended before it.
  int tofrom;
  // A 'T' at offset 30 gives -1 whatever digits follow, even "9999"; a field without digits, or
  // one never reached, gives 0.
  int sent;
  // Follows the same rule as the amount sent, with its marker at offset 39, and the two markers
  // work independently.
  int rcvd;
  std::string date;
  std::string time;
  std::string network;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderFields : public log_fixture::LogTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderFields, AreTakenByPosition) {
  const HeaderCase& c = GetParam();
  // The record is full of garbage before this parse, so the zeros and empty texts of the cut
  // headers prove that the fields were cleared first.
  const kestravo::net_struct& r = parse_log(c.log);
  EXPECT_EQ(r.node, c.node);
  EXPECT_EQ(r.tofrom, c.tofrom);
  EXPECT_EQ(r.sent, c.sent);
  EXPECT_EQ(r.rcvd, c.rcvd);
  EXPECT_EQ(std::string(r.date), c.date);
  EXPECT_EQ(std::string(r.time), c.time);
  EXPECT_EQ(std::string(r.network), c.network);
}

// Gives the braces in the cases a type to initialize, so a piece not named keeps its usual value.
// The pieces are simply joined: a replacement must keep its width, or the fields after it shift.
std::string text_of(Header h) { return h.text(); }

INSTANTIATE_TEST_SUITE_P(
    Layouts, HeaderFields,
    ::testing::Values(
        HeaderCase{"Usual", text_of({}), 1234, 'T', 123, 45, "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"SentMarkedAtOffset30", text_of({.sent_label = "   T", .sent = "9999"}), 1234,
                   'T', -1, 45, "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"ReceivedMarkedAtOffset39", text_of({.rcvd_label = "    T", .rcvd = "9999"}),
                   1234, 'T', 123, -1, "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"BothMarked",
                   text_of({.sent_label = "   T", .sent = "  12", .rcvd_label = "    T"}), 1234,
                   'T', -1, -1, "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"LowerCaseTIsNoMarker", text_of({.sent_label = "   t", .rcvd_label = "    t"}),
                   1234, 'T', 123, 45, "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"TElsewhereInTheLabelIsNoMarker",
                   text_of({.sent_label = "T   ", .rcvd_label = "   T "}), 1234, 'T', 123, 45,
                   "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"DirectionKeptAsItStands", text_of({.dir = "f"}), 1234, 'f', 123, 45,
                   "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"NodeUnsigned", text_of({.node = " 40000"}), 40000, 'T', 123, 45, "01/02/93",
                   "12:34:56", "TideNet"},
        HeaderCase{"NodeLow16Bits", text_of({.node = "    -1"}), 65535, 'T', 123, 45, "01/02/93",
                   "12:34:56", "TideNet"},
        HeaderCase{"NumberFieldsWithoutDigitsReadZero",
                   text_of({.node = "  none", .sent = "  ??", .rcvd = "abcd"}), 0, 'T', 0, 0,
                   "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"NumberStopsAtTheFieldWidth", text_of({.sent = "1234", .rcvd_label = "56 R:"}),
                   1234, 'T', 1234, 45, "01/02/93", "12:34:56", "TideNet"},
        HeaderCase{"NewlineAtOffset66GivesEmptyNetwork", text_of({.network = "\n"}), 1234, 'T',
                   123, 45, "01/02/93", "12:34:56", ""},
        HeaderCase{"NetworkOfTwentyCharactersFits",
                   text_of({.network = "ABCDEFGHIJKLMNOPQRST\n"}), 1234, 'T', 123, 45, "01/02/93",
                   "12:34:56", "ABCDEFGHIJKLMNOPQRST"},
        HeaderCase{"NetworkKeepsTwentyAndDropsTheTwentyFirst",
                   text_of({.network = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"}), 1234, 'T', 123, 45,
                   "01/02/93", "12:34:56", "ABCDEFGHIJKLMNOPQRST"},
        HeaderCase{"NetworkEndsAtAZeroByte", text_of({.network = std::string("Tide\0Net\n", 9)}),
                   1234, 'T', 123, 45, "01/02/93", "12:34:56", "Tide"},
        HeaderCase{"NetworkWithoutNewlineAtTheEndOfTheFileLosesItsLastCharacter",
                   text_of({.network = "TideNet"}), 1234, 'T', 123, 45, "01/02/93", "12:34:56",
                   "TideNe"},
        HeaderCase{"CarriageReturnsDoNotCountInTheOffsets",
                   "=01/02/93 12:34:56 \r\rT   1234 S:  123  R:   45" + std::string(22, ' ') +
                       "TideNet\r\n",
                   1234, 'T', 123, 45, "01/02/93", "12:34:56", "TideNet"},
        // A newline earlier than the layout expects ends that read; the
        // following reads take the characters of the next lines.
        HeaderCase{"ShortLineTakesFieldsFromTheNextLine", "=01/02\n12:34:56 F 77\n", 7, ' ', 0, 0,
                   "01/02\n", "2:34:56 ", ""},
        // The end of the file leaves the fields not read as they were cleared.
        HeaderCase{"CutInTheTime", "=01/02/93 12:3", 0, 0, 0, 0, "01/02/93", "12:3", ""},
        HeaderCase{"CutAfterTheSentMarker", "=01/02/93 12:34:56 T   1234   T", 1234, 'T', -1, 0,
                   "01/02/93", "12:34:56", ""},
        HeaderCase{"CutInTheAmountSent", "=01/02/93 12:34:56 T   1234 S:   7", 1234, 'T', 7, 0,
                   "01/02/93", "12:34:56", ""},
        HeaderCase{"OnlyTheMark", "=", 0, 0, 0, 0, "", "", ""}),
    [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

// The network text read where it stands in the block (a line end within
// its field, lines after it) is the one read into the field: cut at a
// zero byte, the line end dropped, the next line read after it.
struct NetworkCase {
  const char* name;
  std::string network;  // from offset 66 of the header line, its line end included
  std::string expected;
  const char* used = "ZMODE";  // the next line's second word less its last character
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class NetworkFollowedByLines : public log_fixture::LogTest,
                               public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(NetworkFollowedByLines, IsReadAsTheFieldIsRead) {
  const NetworkCase& c = GetParam();
  // The last character of the field is its line end, else the next read
  // takes what follows as a line of its own, whose kind ends the entry.
  // Lines enough after the header that it lies well inside the block.
  const std::string after = "-Used ZMODEM \n" + std::string(3, 'M') + std::string(120, 'x') + "\n";
  const kestravo::net_struct& r = parse_log(text_of({.network = c.network}) + after);
  EXPECT_EQ(std::string(r.network), c.expected);
  EXPECT_STREQ(r.used, c.used);
  EXPECT_EQ(r.rcvd, 45);
}

INSTANTIATE_TEST_SUITE_P(
    InTheBlock, NetworkFollowedByLines,
    ::testing::Values(
        NetworkCase{"Usual", "TideNet\n", "TideNet"},
        NetworkCase{"CarriageReturnAndNewline", "TideNet\r\n", "TideNet"},
        NetworkCase{"Empty", "\n", ""},
        NetworkCase{"Twenty", "ABCDEFGHIJKLMNOPQRST\n", "ABCDEFGHIJKLMNOPQRST"},
        NetworkCase{"Seventeen", "ABCDEFGHIJKLMNOPQ\n", "ABCDEFGHIJKLMNOPQ"},
        NetworkCase{"ZeroByteFirst", std::string("\0TideNet\n", 9), ""},
        NetworkCase{"ZeroByteInside", std::string("Tide\0Net\n", 9), "Tide"},
        NetworkCase{"ZeroByteAfterSixteen", std::string("ABCDEFGHIJKLMNOPQ\0S\n", 20),
                    "ABCDEFGHIJKLMNOPQ"},
        NetworkCase{"ZeroByteLast", std::string("ABCDEFGHIJKLMNOPQRS\0\n", 21),
                    "ABCDEFGHIJKLMNOPQRS"},
        NetworkCase{"TwentyOneLeaveTheNewlineForTheNextRead", "ABCDEFGHIJKLMNOPQRSTU\n",
                    "ABCDEFGHIJKLMNOPQRST", ""}),
    [](const ::testing::TestParamInfo<NetworkCase>& i) { return std::string(i.param.name); });

// The 'T' mark is a flag beside the amount, which stands as -1 for it, so a
// logged -1 is told apart from a mark. Both ways of reading the header: a
// line laid out whole, and one whose fields are read one by one (a line end
// early in the network text's place makes no difference; one in the gap does).
struct MarkCase {
  const char* name;
  std::string log;
  int sent, rcvd;
  bool sent_marked, rcvd_marked;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class HeaderMarks : public log_fixture::LogTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(HeaderMarks, AreFlagsBesideTheAmounts) {
  const MarkCase& c = GetParam();
  const kestravo::net_struct& r = parse_log(c.log);
  EXPECT_EQ(r.sent, c.sent);
  EXPECT_EQ(r.rcvd, c.rcvd);
  EXPECT_EQ(r.sent_not_tallied, c.sent_marked);
  EXPECT_EQ(r.rcvd_not_tallied, c.rcvd_marked);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, HeaderMarks,
    ::testing::Values(
        MarkCase{"Unmarked", text_of({}), 123, 45, false, false},
        MarkCase{"LoggedMinusOne", text_of({.sent = "  -1", .rcvd = "  -1"}), -1, -1, false, false},
        MarkCase{"SentMarked", text_of({.sent_label = "   T"}), -1, 45, true, false},
        MarkCase{"ReceivedMarked", text_of({.rcvd_label = "    T"}), 123, -1, false, true},
        MarkCase{"FieldByFieldLoggedMinusOne",
                 text_of({.sent = "  -1", .rcvd = "  -1", .gap = " Cps: 1600\n"}), -1, -1, false,
                 false},
        MarkCase{"FieldByFieldBothMarked",
                 text_of({.sent_label = "   T", .rcvd_label = "    T", .gap = " Cps: 1600\n"}), -1,
                 -1, true, true},
        MarkCase{"CutAfterTheSentMark", "=01/02/93 12:34:56 T   1234   T", -1, 0, true, false}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

using HeaderEntry = log_fixture::LogTest;

// The characters from the 22nd of the network text on are read as the next
// line, the 22nd as its kind character.
TEST_F(HeaderEntry, LongNetworkTextContinuesAsTheNextLine) {
  // 'U' is the 21st character, read and dropped in the newline's place; '-' then opens a
  // connection line whose second word is the protocol.
  const auto& r = parse_log(Header{.network = "ABCDEFGHIJKLMNOPQRSTU-Used ZMODEM\n"}.text());
  EXPECT_STREQ(r.network, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(r.used, "ZMODEM");
}

TEST_F(HeaderEntry, HeaderAloneLeavesEverythingElseEmpty) {
  // The second header ends the first entry at once; its different date would show up in the dump
  // if it were read into the wrong record.
  const auto& r = parse_log(Header{}.text() + Header{.date = "09/09/99"}.text());
  // The direction appears as 84, the code of 'T', because the dump prints it as a number.
  EXPECT_EQ(log_fixture::describe(r),
            "header 1234 84 123 45 [01/02/93] [12:34:56] [TideNet]\n"
            "connection [] []\n"
            "statistics 0 0/0 0/0\n"
            "nodes\nfiles\nerrors\ndupes\nsubs\n");
}

TEST_F(HeaderEntry, SecondEntryIsReadFromItsOwnPosition) {
  // Entries count from 0, so the 1 asks for the second. Its date, node and file all differ from
  // the first entry's, which makes a wrong start position visible.
  const auto& r = parse_log(Header{}.text() + "+A.ZIP\n" +
                                             Header{.date = "09/09/99", .node = "     7"}.text() +
                                             "+B.ZIP\n",
                                         1);
  EXPECT_STREQ(r.date, "09/09/99");
  EXPECT_EQ(r.node, 7u);
  // Exactly one file shows that A.ZIP was not read as part of this entry, and the assertion guards
  // the access to slot 0 below.
  ASSERT_EQ(r.filesgot, 1);
  EXPECT_STREQ(r.gotfile[0], "B.ZIP\n");
}

}  // namespace
