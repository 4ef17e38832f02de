// SPDX-License-Identifier: MIT
// The message-line rules: files received, the coded error texts, duplicate
// posts and sub requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "log/net_struct.h"
#include "log/subrequest_rule.h"
#include "log_fixture.h"

namespace {


// Each 81-byte row becomes a string that ends at its first zero byte, so bytes left behind a
// terminator don't count. The count comes from the record, and comparing the whole vector checks
// the number of texts along with their contents.
std::vector<std::string> texts(const char (*array)[81], int count) {
  return {array, array + count};
}

// A piece that runs to the end of its line brings the newline into the text: "4Unknown main type
// 7\n" makes "-4/7\n", while a piece ended earlier by a delimiter has none. A missing piece leaves
// its place empty but keeps the slash, as in "-1//".
struct CodedCase {
  const char* name;
  std::string line;  // one message line, kind character first
  std::string text;  // the error text it makes
};

// Has to stay in the namespace of its type, where gtest finds it by argument-dependent lookup; a
// failure then shows the case's name.
void PrintTo(const CodedCase& c, std::ostream* os) { *os << c.name; }

class CodedErrorTexts : public log_fixture::LogTest, public ::testing::WithParamInterface<CodedCase> {};

// The pieces are cut at different characters for each kind. For kind 2, "Ae NETWRK1 e rest" is cut
// at each 'e', and the second piece, " NETWRK1 ", is kept with its spaces. For kind 7, "x@12@ a b
// c d e" gives the node 12 and then the fifth word after it, "e\n". In the longest case "-2/"
// takes 3 characters, so 77 of the 80 letters fit.
TEST_P(CodedErrorTexts, AreMadeFromTheirPieces) {
  const auto& r = parse_lines(GetParam().line);
  EXPECT_EQ(texts(r.errormsg, r.errorsgot), std::vector<std::string>{GetParam().text});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CodedErrorTexts,
    ::testing::Values(
        CodedCase{"UnknownSubtype", "1Unknown subtype of 23 from @1234\n", "-1/23/1234\n"},
        CodedCase{"UnknownSubtypeNodeIsTheSecondAtPiece", "1Bad sub type 5 x@1@7 .net\n",
                  "-1/5/1"},
        CodedCase{"UnknownSubtypeMissingPieces", "1Unknown\n", "-1//"},
        CodedCase{"ProgramFailed", "2Ae NETWRK1 e rest\n", "-2/ NETWRK1 "},
        CodedCase{"ProgramFailedMissingPiece", "2Not found\n", "-2/"},
        CodedCase{"ProgramBad", "3Ae Be NETWRK3\n", "-3/ NETWRK3\n"},
        CodedCase{"UnknownType", "4Unknown main type 7\n", "-4/7\n"},
        CodedCase{"UnknownTypeMissingPiece", "4Unknown type\n", "-4/"},
        CodedCase{"NetEditAlone", "5Anything at all: 1 2 3\n", "-5/"},
        CodedCase{"NetEditAloneEvenWhenEmpty", "5\n", "-5/"},
        CodedCase{"OldUpdateAlone", "6Old update 9/9/90\n", "-6/"},
        CodedCase{"NotAllowedToPost", "7Node @1234 not allowed on sub 77\n", "-7/1234/77\n"},
        CodedCase{"NotAllowedNodeEndsAtAnAtSign", "7x@12@ a b c d e\n", "-7/12/e\n"},
        CodedCase{"NotAllowedMissingPieces", "7nothing\n", "-7//"},
        CodedCase{"OutOfMemoryTypeMayHoldASlash", "8Out of memory for type 2/5\n", "-8/2/5\n"},
        CodedCase{"OutOfMemoryMissingPiece", "8Out of memory\n", "-8/"},
        CodedCase{"CutToEighty", "2xe" + std::string(80, 'a'), "-2/" + std::string(77, 'a')}),
    [](const ::testing::TestParamInfo<CodedCase>& i) { return std::string(i.param.name); });

using MessageLines = log_fixture::LogTest;

TEST_F(MessageLines, FileReceivedKeepsItsTextAndNewline) {
  // A name is cut to 20 characters, here from 30, and a line with nothing but its newline still
  // counts as a file.
  const auto& r = parse_lines("+NET1.ZIP 12345 k\n+" + std::string(30, 'F') + "\n+\n");
  // Stops the test before it looks at rows the parse did not fill, which may still hold the
  // fixture's 0xA5 bytes.
  ASSERT_EQ(r.filesgot, 3);
  EXPECT_STREQ(r.gotfile[0], "NET1.ZIP 12345 k\n");
  EXPECT_EQ(std::string(r.gotfile[1]), std::string(20, 'F'));
  EXPECT_STREQ(r.gotfile[2], "\n");
}

TEST_F(MessageLines, FilesBeyondTwentyFiveDropped) {
  std::string lines;
  for (int i = 1; i <= 27; ++i) lines += "+F" + std::to_string(i) + "\n";
  const auto& r = parse_lines(lines + "5\n");
  ASSERT_EQ(r.filesgot, 25);
  // The first 25 names stay in place: F26 and F27 are dropped and do not overwrite the last slot.
  EXPECT_STREQ(r.gotfile[24], "F25\n");
  EXPECT_EQ(r.errorsgot, 1) << "the lines after a full array are still read";
}

TEST_F(MessageLines, CodedErrorsBeyondFiftyDropped) {
  std::string lines;
  for (int i = 0; i < 49; ++i) lines += "5\n";
  // The "6" line takes the fiftieth and last slot. The kind 4 line would make "-4/d\n", so finding
  // "-6/" in slot 49 shows that it was dropped.
  const auto& r = parse_lines(lines + "6\n4a b c d\n");
  ASSERT_EQ(r.errorsgot, 50);
  EXPECT_STREQ(r.errormsg[49], "-6/");
}

// The file line after them is still stored, so neither kind ends the message section.
TEST_F(MessageLines, MAndRLinesArePassedOver) {
  const auto& r = parse_lines("+A\nMmail 1 2\nRreply\n+B\n");
  ASSERT_EQ(r.filesgot, 2);
  EXPECT_STREQ(r.gotfile[1], "B\n");
  EXPECT_EQ(r.errorsgot, 0);
}

struct DupeCase {
  const char* name;
  std::string lines;
  std::vector<unsigned> dupes;
};

void PrintTo(const DupeCase& c, std::ostream* os) { *os << c.name; }

class DuplicatePosts : public log_fixture::LogTest, public ::testing::WithParamInterface<DupeCase> {};

// Subtypes are kept modulo 65536, so 70000 is stored as 70000 - 65536 = 4464. A line without a
// number still stores a 0. Once five distinct subtypes are held, both a sixth and a repeat of the
// first leave the array as it is.
TEST_P(DuplicatePosts, KeepDistinctSubtypesInFirstOrder) {
  const auto& r = parse_lines(GetParam().lines);
  EXPECT_EQ(std::vector<unsigned>(r.dupeposts, r.dupeposts + r.dupesgot), GetParam().dupes);
}

INSTANTIATE_TEST_SUITE_P(
    Subtypes, DuplicatePosts,
    ::testing::Values(
        DupeCase{"RepeatsStoredOnce",
                 "9Dupe post (subtype 7)\n9Dupe post (subtype 7)\n9Dupe post (subtype 9)\n", {7, 9}},
        DupeCase{"SixthDistinctDropped",
                 "9x (t 1)\n9x (t 2)\n9x (t 3)\n9x (t 4)\n9x (t 5)\n9x (t 6)\n9x (t 1)\n", {1, 2, 3, 4, 5}},
        DupeCase{"Unsigned16Bits", "9x (t 65535)\n9x (t 70000)\n", {65535, 4464}},
        DupeCase{"MissingPieceIsSubtypeZero", "9no parenthesis\n", {0}},
        DupeCase{"PieceThreeAfterTheParenthesis", "9a (b c) d\n", {0}},
        DupeCase{"ClosingParenthesisEndsTheNumber", "9x(sub 12)rest\n", {12}}),
    [](const ::testing::TestParamInfo<DupeCase>& i) { return std::string(i.param.name); });

struct SubCase {
  const char* name;
  std::string line;
  std::string text;
};

void PrintTo(const SubCase& c, std::ostream* os) { *os << c.name; }

class SubRequests : public log_fixture::LogTest, public ::testing::WithParamInterface<SubCase> {};

// Codes 0 to 4 are followed by the name and the node, while "-0", "-1" and "-2" have the name
// alone. A comma or a hyphen ends the node but a space does not: "@1234-x Tried" gives 1234,
// whereas "@1234 Added as subscriber\n" keeps everything up to and including the newline.
TEST_P(SubRequests, AreCodedByTheirFirstPhrase) {
  const auto& r = parse_lines(GetParam().line);
  EXPECT_EQ(texts(r.subreqs, r.subsgot), std::vector<std::string>{GetParam().text});
}

// The phrases stand behind the pieces, so they are found only in the whole
// line, not in the line the splitting has cut.
INSTANTIATE_TEST_SUITE_P(
    Phrases, SubRequests,
    ::testing::Values(
        SubCase{"TriedToSubscribe", "SSub request GAMES, from @1234-x Tried to subscribe\n",
                "0/GAMES/1234"},
        SubCase{"AddedAsSubscriber", "SSub request GAMES, from @1234 Added as subscriber\n",
                "1/GAMES/1234 Added as subscriber\n"},
        SubCase{"WasDeleted", "SSub request 5A, from @77, Was deleted\n", "2/5A/77"},
        SubCase{"WasAlreadySubscribed", "SSub request 5A, from @77-Was already subscribed\n", "3/5A/77"},
        SubCase{"DontHostIt", "SSub request 5A, from @77,We don't host it\n", "4/5A/77"},
        SubCase{"SuccessfullySubscribedHasNoNode",
                "SSub request 5A, from @77,Successfully subscribed\n", "-0/5A"},
        SubCase{"WasUnsubscribed", "SSub request 5A, from @77,Was unsubscribed\n", "-1/5A"},
        SubCase{"NoKnownPhrase", "SSub request 5A, from @77,Something else\n", "-2/5A"},
        SubCase{"FirstPhraseInTableOrderDecides",
                "SSub request 5A, from @77,Was deleted, Tried to subscribe\n", "0/5A/77"},
        SubCase{"MissingPiecesAreEmpty", "SSub\n", "-2/"},
        SubCase{"PhraseAfterAZeroByteNotSeen",
                "SSub request 5A, from @77" + std::string(1, '\0') + " Was deleted\n", "-2/5A"},
        SubCase{"MissingNodeIsEmpty", "SSub request 5A Tried to subscribe\n",
                "0/5A/"},
        SubCase{"CutToEighty", "Sa b " + std::string(78, 'T'), "-2/" + std::string(77, 'T')}),
    [](const ::testing::TestParamInfo<SubCase>& i) { return std::string(i.param.name); });

TEST_F(MessageLines, TwentyFirstSubRequestLeavesTheTexts) {
  std::string lines;
  // All 21 requests have different names, so "2/T20/1" in the last slot shows that T21 was dropped
  // and did not replace an earlier one.
  for (int i = 1; i <= 21; ++i) lines += "SSub request T" + std::to_string(i) + ", from @1, Was deleted\n";
  const auto& r = parse_lines(lines + "6\n");
  ASSERT_EQ(r.subsgot, 20);
  EXPECT_STREQ(r.subreqs[19], "2/T20/1");
  EXPECT_EQ(r.errorsgot, 1) << "the lines after a full array are still read";
}

// The prefix of a line text as read into its buffer; what the buffer holds
// past the text is never looked at.
const char* prefix_of(const std::string& text) {
  kestravo::LineText line;
  // This is the phrase with the code "0/", which none of the texts in the test below contain. A
  // search that ran on behind the terminator would find it and return "0/" instead of the expected
  // prefix.
  const std::string past = "Tried to subscribe";
  // The text has to be shorter than the buffer, to leave room for the terminator; otherwise this
  // copy or the next write would pass its end, and the size subtracted below would wrap around.
  std::memcpy(line, text.data(), text.size());
  line[text.size()] = '\0';
  // Copies only as much of the phrase as the buffer still has room for.
  std::memcpy(line + text.size() + 1, past.data(), std::min(past.size(), sizeof line - text.size() - 1));
  // The buffer ends with this call, so the prefix returned must not point into it.
  return kestravo::subrequest_prefix(line, text.size());
}

TEST(SubrequestPrefix, TableOrder) {
  // Both phrases are present, and the one later in the text wins, since the order of the table
  // decides and not the position in the line.
  EXPECT_STREQ(prefix_of("don't host it Was already subscribed"), "3/");
  EXPECT_STREQ(prefix_of("Was unsubscribed Successfully subscribed"), "-0/");
  // With the length 0 the terminator is at index 0 and the phrase starts right behind it, at index
  // 1.
  EXPECT_STREQ(prefix_of(""), "-2/");
  // The phrase fills the text exactly, so a match that ends at the last character has to count.
  EXPECT_STREQ(prefix_of("Was deleted"), "2/");
}

}  // namespace
