// SPDX-License-Identifier: MIT
// How an entry is read: its sections in order, the blank lines and the zero
// byte passed over, the 82-character line texts, the end of the entry and of
// the file, and the text-mode reading of the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "system/scratch_block.h"
#include "log/log_index.h"
#include "log/net_struct.h"
#include "log/parser.h"
#include "log_fixture.h"
#include "system/heap.h"
#include "system/program_exit.h"

namespace {

using log_fixture::describe;
using log_fixture::Header;

// What the sections of an entry gave: connection text, compression, files.
struct Sections {
  std::string connstr;
  int compression;
  std::vector<std::string> files;
  bool operator==(const Sections&) const = default;
};

void PrintTo(const Sections& s, std::ostream* os) {
  *os << "[" << s.connstr << "] " << s.compression << " files";
  for (const std::string& f : s.files) *os << " [" << f << "]";
}

struct LayoutCase {
  const char* name;
  std::string lines;  // after the header
  Sections read;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class EntryLayout : public log_fixture::LogTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(EntryLayout, ReadsTheSectionsThatFollowInOrder) {
  const auto& r = parse_lines(GetParam().lines);
  Sections got{r.connstr, r.compression, {r.gotfile, r.gotfile + r.filesgot}};
  EXPECT_EQ(got, GetParam().read);
}

const std::string kConn = "-Connected 'Cat'\n";
const std::string kStat = "! Compression: 5\n";
const std::string k82(82, 'a');

INSTANTIATE_TEST_SUITE_P(
    Sections, EntryLayout,
    ::testing::Values(
        LayoutCase{"AllSectionsWithOneBlankAfterEach", kConn + "\n" + kStat + "\n+F\n",
                   {"Cat", 5, {"F\n"}}},
        LayoutCase{"NoBlankLines", kConn + kStat + "+F\n", {"Cat", 5, {"F\n"}}},
        LayoutCase{"OnlyMessages", "+F\n+G\n", {"", 0, {"F\n", "G\n"}}},
        LayoutCase{"StatisticsWithoutConnection", kStat + "\n+F\n", {"", 5, {"F\n"}}},
        LayoutCase{"TwoBlanksWithoutStatistics", kConn + "\n\n+F\n", {"Cat", 0, {"F\n"}}},
        LayoutCase{"ThirdBlankEndsTheEntry", kConn + "\n\n\n+F\n", {"Cat", 0, {}}},
        LayoutCase{"TwoBlanksBeforeStatisticsEndTheEntry", kConn + "\n\n" + kStat + "+F\n",
                   {"Cat", 0, {}}},
        LayoutCase{"ZeroByteAfterTheSecondBlank", kConn + "\n\n" + std::string(1, '\0') + "+F\n",
                   {"Cat", 0, {"F\n"}}},
        LayoutCase{"ZeroByteAfterTheStatistics", kStat + std::string(1, '\0') + "+F\n",
                   {"", 5, {"F\n"}}},
        LayoutCase{"ZeroByteInTheMessagesReadsALineAndIsIgnored",
                   "+F\n" + std::string(1, '\0') + "+junk\n+G\n", {"", 0, {"F\n", "G\n"}}},
        LayoutCase{"ZeroByteBeforeAConnectionLineEndsTheEntry",
                   std::string(1, '\0') + kConn + "+F\n", {"", 0, {}}},
        LayoutCase{"BlankAfterMessagesEndsTheEntry", "+F\n\n+G\n", {"", 0, {"F\n"}}},
        LayoutCase{"EarlierSectionAfterALaterOneEndsTheEntry", kStat + kConn + "+F\n",
                   {"", 5, {}}},
        LayoutCase{"ConnectionAfterMessagesEndsTheEntry", "+F\n" + kConn, {"", 0, {"F\n"}}},
        LayoutCase{"UnknownKindEndsTheEntry", "+F\nXnot a line\n+G\n", {"", 0, {"F\n"}}},
        LayoutCase{"NextHeaderEndsTheEntry", "+F\n" + Header{}.text() + "+G\n", {"", 0, {"F\n"}}},
        // A line text holds 82 characters; the rest of a longer line is read
        // as the next line, its first character as the kind.
        LayoutCase{"LongLineContinuesAsALineOfItsSection", "+" + k82 + "+tail\n+G\n",
                   {"", 0, {std::string(20, 'a'), "tail\n", "G\n"}}},
        LayoutCase{"LongLineContinuationOfAnotherKindEndsTheSection",
                   "-" + k82 + "Z rest\n+F\n", {"", 0, {}}},
        LayoutCase{"LongConnectionLineContinuesIntoStatistics", "-" + k82 + "! Compression: 7\n+F\n",
                   {"", 7, {"F\n"}}},
        LayoutCase{"LineOfExactly82LeavesItsNewlineAsABlankLine",
                   "-" + k82 + "\n" + "\n+F\n", {"", 0, {"F\n"}}},
        LayoutCase{"NewlineOfAn82LineCountsAsTheBlankAfterTheConnections",
                   "-" + k82 + "\n" + "\n\n+F\n", {"", 0, {}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// The end of the file ends the entry wherever it comes; no character of an
// earlier read is taken again for a new line.
struct EndCase {
  const char* name;
  std::string lines;
  std::vector<std::string> files;
  int errors;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOfFile : public log_fixture::LogTest, public ::testing::WithParamInterface<EndCase> {};

std::vector<std::string> files_of(const kestravo::net_struct& r) {
  return {r.gotfile, r.gotfile + r.filesgot};
}

TEST_P(EndOfFile, EndsTheEntry) {
  const auto& r = parse_lines(GetParam().lines);
  EXPECT_EQ(files_of(r), GetParam().files);
  EXPECT_EQ(r.errorsgot, GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfFile,
    ::testing::Values(EndCase{"AfterANewline", "+F\n", {"F\n"}, 0},
                      EndCase{"InsideALine", "+F", {"F"}, 0},
                      EndCase{"RightAfterAKindCharacter", "+F\n+", {"F\n", ""}, 0},
                      EndCase{"AfterAnExact82Text", "+" + k82, {std::string(20, 'a')}, 0},
                      EndCase{"AfterAConnectionLine", "-Connection Failure", {}, 1},
                      EndCase{"AfterACodedLine", "5\n", {}, 1},
                      EndCase{"AfterTheFirstBlank", "-x\n\n", {}, 0},
                      EndCase{"AfterTheZeroByte", "\n\n" + std::string(1, '\0'), {}, 0},
                      EndCase{"AtACtrlZ", "+F\n\x1A+G\n", {"F\n"}, 0},
                      EndCase{"AtACtrlZInsideALine", "+F\x1AG\n+H\n", {"F"}, 0}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// A full entry with lines of every section, used whole and cut.
std::string sample_entry() {
  return Header{}.text() +
         "-Connected to 'Cat BBS', 14400\n"
         "-Used ZMODEM\n"
         "-(3) Receiving aborted\n"
         "-Call Tried twice\n"
         "\n"
         "! Compression: 45%\n"
         "! Total: 30 msgs, 40k\n"
         "! Local: 3 msgs, 4k\n"
         "! Dead: 5 msgs, 6k\n"
         "! @12: 3 msgs, 4k\n"
         "\n"
         "+NET1.ZIP\n"
         "1Unknown subtype of 23 from @1234\n"
         "2xe NETWRK1\n"
         "4Unknown main type 7\n"
         "7Node @1234 not allowed on sub 77\n"
         "8Out of memory for type 2/5\n"
         "9Dupe post (subtype 7)\n"
         "SSub request GAMES, from @1234, Tried to subscribe\n"
         "Mmail\n"
         "SSub request CHAT, from @9,Successfully subscribed\n";
}

using WholeEntry = log_fixture::LogTest;

TEST_F(WholeEntry, SampleGivesEveryField) {
  EXPECT_EQ(describe(parse_log(sample_entry())),
            "header 1234 84 123 45 [01/02/93] [12:34:56] [TideNet]\n"
            "connection [Cat BB] [ZMODEM]\n"
            "statistics 45 30/40 3/4\n"
            "nodes 0:5/6 12:3/4\n"
            "files [NET1.ZIP\n]\n"
            "errors [Receiving Data Error: Line Noise\n] [Tried twice\n] [-1/23/1234\n]"
            " [-2/ NETWRK1\n] [-4/7\n] [-7/1234/77\n] [-8/2/5\n]\n"
            "dupes 7\n"
            "subs [0/GAMES/1234] [-0/CHAT]\n");
}

TEST_F(WholeEntry, CarriageReturnsAndLineFeedsReadAlike) {
  std::string lf = sample_entry();
  std::string crlf;
  for (char c : lf) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  std::string with_lf = describe(parse_log(lf));
  EXPECT_EQ(describe(parse_log(crlf)), with_lf);
}

TEST_F(WholeEntry, ReparsingGivesTheSameRecord) {
  std::string first = describe(parse_log(sample_entry() + sample_entry(), 0));
  kestravo::read_log_entry(log, 1, record);
  kestravo::read_log_entry(log, 0, record);
  EXPECT_EQ(describe(record), first);
}

// Every prefix of the sample parses within the record, and a prefix cut at
// a line end gives exactly the lines it holds: each array is a prefix of
// the whole entry's, and no count exceeds the whole entry's.
TEST_F(WholeEntry, EveryPrefixParsesToAPartOfTheWhole) {
  const std::string bytes = sample_entry();
  kestravo::net_struct whole = parse_log(bytes);
  for (std::size_t n = 1; n <= bytes.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    const kestravo::net_struct& r = parse_log(bytes.substr(0, n));
    EXPECT_LE(r.numnodes, whole.numnodes);
    EXPECT_LE(r.filesgot, whole.filesgot);
    EXPECT_LE(r.errorsgot, whole.errorsgot);
    EXPECT_LE(r.dupesgot, whole.dupesgot);
    EXPECT_LE(r.subsgot, whole.subsgot);
    if (bytes[n - 1] != '\n') continue;
    for (int i = 0; i < r.filesgot; ++i) EXPECT_STREQ(r.gotfile[i], whole.gotfile[i]);
    for (int i = 0; i < r.errorsgot; ++i) EXPECT_STREQ(r.errormsg[i], whole.errormsg[i]);
    for (int i = 0; i < r.subsgot; ++i) EXPECT_STREQ(r.subreqs[i], whole.subreqs[i]);
    for (int i = 0; i < r.numnodes; ++i) EXPECT_EQ(r.nodes[i], whole.nodes[i]);
  }
  EXPECT_EQ(describe(parse_log(bytes)), describe(whole));
}

// The parse reports the missing block to its caller (the driver makes it
// fatal error 1), the record left cleared: a parsed entry's header fields
// before it are not kept.
TEST_F(WholeEntry, NoScratchBlockThrowsOutOfMemory) {
  open_log_bytes(sample_entry());
  kestravo::read_log_entry(log, 0, record);
  kestravo::net_struct cleared;
  std::memset(&cleared, 0xA5, sizeof cleared);
  kestravo::blank_log_rec(cleared);
  ASSERT_NE(describe(record), describe(cleared));
  platform::limit_block_takes(0);
  EXPECT_THROW(kestravo::read_log_entry(log, 0, record), platform::OutOfMemory);
  platform::limit_block_takes(-1);
  EXPECT_EQ(describe(record), describe(cleared));
}

}  // namespace
