// SPDX-License-Identifier: MIT
// The statistics-line rules: compression, total, local, dead-net and node
// lines, the first matching test deciding.
#include <gtest/gtest.h>

#include <string>

#include "log/net_struct.h"
#include "log_fixture.h"
#include "support/edge_numbers.h"

namespace {

// Parses lines that start with ! and checks the figures they leave, read back as text from the
// fixture's describe(). Compression, total and local figures are single values that a later line
// overwrites, while node lines are appended in order, repeats included, with a dead-net line
// stored as node 0. Each table case compares the statistics and nodes lines together, so a figure
// that lands in the wrong place fails as well. NodeCapacity reads the arrays directly to check
// that they stop at 20 nodes.
struct StatisticsCase {
  const char* name;
  std::string lines;  // the lines after the header
  std::string statistics;  // "statistics ..." and "nodes ..." lines of describe()
};

void PrintTo(const StatisticsCase& c, std::ostream* os) { *os << c.name; }

// The two lines of describe() that the statistics lines fill.
std::string statistics_of(const kestravo::net_struct& r) {
  std::string all = log_fixture::describe(r);
  std::size_t from = all.find("statistics");
  // Searching with the newline finds the start of the next line and leaves that newline out of the
  // result. Without any node the text therefore ends in plain "nodes".
  std::size_t to = all.find("\nfiles");
  return all.substr(from, to - from);
}

class StatisticsLines : public log_fixture::LogTest,
                        public ::testing::WithParamInterface<StatisticsCase> {};

TEST_P(StatisticsLines, FillTheFigures) {
  EXPECT_EQ(statistics_of(parse_lines(GetParam().lines)), GetParam().statistics);
}

// Lines read where they stand in the block (ending in a newline, or a
// carriage return and a newline) and the last one read as a copy (no line
// end before the end of the file) give the same figures.
TEST_P(StatisticsLines, AreTheSameHoweverALineEnds) {
  std::string crlf;
  for (char c : GetParam().lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string unended = GetParam().lines;
  unended.pop_back();
  for (const std::string& lines : {crlf, unended})
    EXPECT_EQ(statistics_of(parse_lines(lines)), GetParam().statistics);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StatisticsLines,
    ::testing::Values(
        StatisticsCase{"Compression", "! Compression: 45%\n", "statistics 45 0/0 0/0\nnodes"},
        StatisticsCase{"Total", "! Total: 30 msgs, 40k\n", "statistics 0 30/40 0/0\nnodes"},
        StatisticsCase{"Local", "! Local: 3 msgs, 4k\n", "statistics 0 0/0 3/4\nnodes"},
        StatisticsCase{"DeadNetIsNodeZero", "! Dead: 5 msgs, 6k\n",
                       "statistics 0 0/0 0/0\nnodes 0:5/6"},
        StatisticsCase{"NodeLine", "! @12: 3 msgs, 4k\n", "statistics 0 0/0 0/0\nnodes 12:3/4"},
        StatisticsCase{"NodeNumberUnsigned", "! @40000: 1 msgs, 2k\n",
                       "statistics 0 0/0 0/0\nnodes 40000:1/2"},
        StatisticsCase{"NodesInLineOrderRepeatsKept",
                       "! @12: 3 msgs, 4k\n! Dead: 1 msgs, 1k\n! @12: 5 msgs, 6k\n",
                       "statistics 0 0/0 0/0\nnodes 12:3/4 0:1/1 12:5/6"},
        StatisticsCase{"ReceivedFileIgnoredEvenWithTotal", "! Received file Total: 3 msgs, 4k\n",
                       "statistics 0 0/0 0/0\nnodes"},
        StatisticsCase{"TotalBeforeNode", "! Total @12: 3 msgs, 4k\n",
                       "statistics 0 3/4 0/0\nnodes"},
        StatisticsCase{"CompressionBeforeTotal", "! Compression: 7 Total: 3 msgs\n",
                       "statistics 7 0/0 0/0\nnodes"},
        StatisticsCase{"LastLineDecides",
                       "! Total: 1 msgs, 2k\n! Total: 30 msgs, 40k\n! Compression: 1\n"
                       "! Compression: 9\n",
                       "statistics 9 30/40 0/0\nnodes"},
        StatisticsCase{"MissingPiecesReadZero", "! Total\n! @\n", "statistics 0 0/0 0/0\nnodes 0:0/0"},
        // A figure of blanks reads 0, whatever line follows its line end.
        StatisticsCase{"BlankFigureBeforeALineOfDigits", "! Total: 5 msgs,  \n3Bad program 7\n",
                       "statistics 0 5/0 0/0\nnodes"},
        StatisticsCase{"NoMatchIgnored", "! Speed: 14400 cps\n", "statistics 0 0/0 0/0\nnodes"},
        // A zero byte ends the line text: "Received file" behind it is not seen.
        StatisticsCase{"PhraseAfterAZeroByteNotSeen",
                       "! Total: 3 msgs, 4k" + std::string(20, ' ') +
                           std::string("\0Received file\n", 15),
                       "statistics 0 3/4 0/0\nnodes"},
        StatisticsCase{"NumbersPast16BitsKept", "! Total: 70000 msgs, 65535k\n",
                       "statistics 0 70000/65535 0/0\nnodes"},
        StatisticsCase{"NodeNumberKeepsItsLow16Bits", "! @65537: 1 msgs, 2k\n",
                       "statistics 0 0/0 0/0\nnodes 1:1/2"}),
    [](const ::testing::TestParamInfo<StatisticsCase>& i) { return std::string(i.param.name); });

// Every figure of every statistics line is read in 32 bits, as the log has
// it, wrapping past them.
class StatisticsNumbers : public log_fixture::LogTest,
                          public ::testing::WithParamInterface<testing_support::EdgeNumber> {};

TEST_P(StatisticsNumbers, EveryFigureKeeps32Bits) {
  const std::string n = GetParam().text;
  const std::int32_t v = GetParam().value;
  const auto& r = parse_lines("! Compression: " + n + "%\n! Total: " + n + " msgs, " + n +
                              "k\n! Local: " + n + " msgs, " + n + "k\n! Dead: " + n +
                              " msgs, " + n + "k\n! @7: " + n + " msgs, " + n + "k\n");
  EXPECT_EQ(r.compression, v);
  EXPECT_EQ(r.totalmsg, v);
  EXPECT_EQ(r.totalk, v);
  EXPECT_EQ(r.localmsg, v);
  EXPECT_EQ(r.localk, v);
  ASSERT_EQ(r.numnodes, 2);
  EXPECT_EQ(r.nodes[0], 0);
  EXPECT_EQ(r.nodemsg[0], v);
  EXPECT_EQ(r.nodek[0], v);
  EXPECT_EQ(r.nodes[1], 7);
  EXPECT_EQ(r.nodemsg[1], v);
  EXPECT_EQ(r.nodek[1], v);
}

INSTANTIATE_TEST_SUITE_P(Edges, StatisticsNumbers, ::testing::ValuesIn(testing_support::kEdgeNumbers));

using NodeCapacity = log_fixture::LogTest;

TEST_F(NodeCapacity, TwentiethKeptFurtherDropped) {
  std::string lines;
  // Each node has its own number as its message count, so slot 19 must hold 20 in both arrays; a
  // slip between them or an overwrite by node 21 or 22 would show.
  for (int node = 1; node <= 22; ++node)
    lines += "! @" + std::to_string(node) + ": " + std::to_string(node) + " msgs, 1k\n";
  // The total comes after the two dropped nodes, so it is only set if parsing goes on.
  const auto& r = parse_lines(lines + "! Total: 9 msgs, 9k\n");
  ASSERT_EQ(r.numnodes, 20);
  EXPECT_EQ(r.nodes[19], 20);
  EXPECT_EQ(r.nodemsg[19], 20);
  EXPECT_EQ(r.totalmsg, 9) << "the lines after a full array are still read";
}

}  // namespace
