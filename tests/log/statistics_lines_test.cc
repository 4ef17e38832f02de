// SPDX-License-Identifier: MIT
// The statistics-line rules: compression, total, local, dead-net and node
// lines, the first matching test deciding.
#include <gtest/gtest.h>

#include <string>

#include "log/net_struct.h"
#include "log_fixture.h"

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

// Several cases match two tests to fix their order: "Received file" comes before Total,
// Compression before Total, and Total before the @ of a node. A missing piece reads as 0, so "!
// @\n" still adds the node 0:0/0. Node numbers are unsigned, so 40000 stays as it is, but the
// message and k figures are signed 16-bit values: 70000 gives 4464 and 65535 gives -1.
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
        StatisticsCase{"NoMatchIgnored", "! Speed: 14400 cps\n", "statistics 0 0/0 0/0\nnodes"},
        StatisticsCase{"NumbersKeepTheirLow16Bits", "! Total: 70000 msgs, 65535k\n",
                       "statistics 0 4464/-1 0/0\nnodes"}),
    [](const ::testing::TestParamInfo<StatisticsCase>& i) { return std::string(i.param.name); });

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
