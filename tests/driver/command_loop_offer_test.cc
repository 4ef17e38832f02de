// SPDX-License-Identifier: MIT
// The offer of the entry view and the node window, on entries that carry
// nodes, files, errors, duplicate posts and sub requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace {

using testing_support::row_colours;
using testing_support::ScratchDir;
using testing_support::TestConsole;

// Builds log entries from text, runs the program on them with a script of keys and checks the
// screens recorded each time it waited for a key. waits()[0] is the screen before the first key
// and waits()[n] the one after n keys, the last being the wait that met the end of the script. The
// tests follow what an entry's lines put on offer, as labels and as prompt letters, and which page
// of nodes is shown as keys move between the entry, totals and detail screens.
std::string header(int node) {
  char line[128];
  // The fields must stand at fixed columns: the node is padded to six, the amounts to four, and
  // the empty string under %22s gives 22 blanks before the network name.
  std::snprintf(line, sizeof line, "=01/02/03 12:34:56 T %-6d S: %4d Rcv:%4d%22s%s\r\n", node, 12, 34, "",
                "NetName");
  return line;
}

std::string node_lines(int first, int count) {
  std::string lines;
  for (int n = first; n < first + count; ++n) lines += "! @" + std::to_string(n) + ": 1 msgs, 2k\r\n";
  return lines;
}

// A page shows four nodes, so five leave @15 alone on a second page and bring M into the offer.
const std::string kNodes5 = header(1234) + "-Connected to 'Node 1234',\r\n\r\n" + node_lines(11, 5) + "\r\n";
// Each line added here brings in one more kind of detail: a file, an error, a duplicate post and a
// sub request. kNodes5 must stay above, as it is read while this string is initialised.
const std::string kFull = kNodes5 + "+A1.ZIP 1234\r\n" + "2 Could not execute NAME\r\n" +
                          "9 Duplicate post (sub 7)\r\n" + "S Added as subscriber GEN, @12\r\n";
const std::string kSubsOnly = header(2) + "S Added as subscriber GEN, @12\r\n";
const std::string kDupesOnly = header(3) + "9 Duplicate post (sub 7)\r\n";

// The labels beside the summary: rows 3 to 6 from column 45.
std::vector<std::string> labels(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  // Rows come without their trailing blanks, so a row may end before column 45, and substr would
  // throw if it started past the end.
  for (int row = 3; row <= 6; ++row) out.push_back(rows[row - 1].size() > 44 ? rows[row - 1].substr(44) : "");
  return out;
}

class CommandLoopOfferTest : public ::testing::Test {
 protected:
  // Each call writes the host's files again and replaces the console, so a test may run several
  // scripts in a loop; waits() then shows the latest run only.
  int run(const std::string& log0, const std::string& keys, const std::string& log1 = "") {
    testing_support::write_host(dir, "logs/", "data/", 32, log0, log1, "");
    console = std::make_unique<TestConsole>(keys);
    return testing_support::run_with_keys(*console, {});
  }
  const std::vector<std::vector<std::string>>& waits() const { return console->keys.screens_at_waits(); }

  ScratchDir dir;
  std::unique_ptr<TestConsole> console;
};

TEST_F(CommandLoopOfferTest, AllFourLabelsInTheirFixedOrder) {
  run(kFull, "");
  EXPECT_EQ(labels(waits()[0]), (std::vector<std::string>{"(More Nodes)", "(Files Received)",
                                                          "(Errors Recieved)", "(Sub Requests)"}));
  EXPECT_EQ(row_colours(console->keys.models_at_waits()[0], 3, 45, 12), "7bbbbbbbbbb7");
  EXPECT_EQ(waits()[0][19], "Command (Q,?,[,],G,L,T,R,M,F,E,S):");
}

TEST_F(CommandLoopOfferTest, OnlySubRequests) {
  run(kSubsOnly, "");
  // Labels close up from row 3, leaving no gap for the kinds that are absent.
  EXPECT_EQ(labels(waits()[0]), (std::vector<std::string>{"(Sub Requests)", "", "", ""}));
  EXPECT_EQ(waits()[0][19], "Command (Q,?,[,],G,L,T,R,S):");
}

TEST_F(CommandLoopOfferTest, DuplicatesAloneOfferTheErrorScreen) {
  run(kDupesOnly, "Ex");
  EXPECT_EQ(labels(waits()[0]), (std::vector<std::string>{"(Errors Recieved)", "", "", ""}));
  EXPECT_EQ(waits()[0][19], "Command (Q,?,[,],G,L,T,E,S):");
  EXPECT_EQ(waits()[1][0], "Errors:");
  EXPECT_EQ(waits()[1][1], "    Duplicate Post(s) on subtype 7");
}

TEST_F(CommandLoopOfferTest, LabelsOfTheNextEntryReplaceThoseBefore) {
  run(kFull + kSubsOnly, "]");
  EXPECT_EQ(labels(waits()[1]), (std::vector<std::string>{"(Sub Requests)", "", "", ""}));
}

TEST_F(CommandLoopOfferTest, MorePagesTheNodesUntilTheLastAndLStartsAgain) {
  run(kFull, "ML");
  EXPECT_EQ(waits()[0][15], "     @11               @12               @13               @14");
  // The second page: the fifth node alone; M is no longer offered.
  EXPECT_EQ(waits()[1][15], "      @15");
  EXPECT_EQ(waits()[1][0], "Analysis of NETDAT0.LOG entry number 1:");
  // With no nodes left to show, (More Nodes) goes and the next label moves up into row 3.
  EXPECT_EQ(labels(waits()[1])[0], "(Files Received)");
  EXPECT_EQ(waits()[1][19], "Command (Q,?,[,],G,L,T,R,F,E,S):");
  // L: the first page again, and M offered again.
  EXPECT_EQ(waits()[2][15], "     @11               @12               @13               @14");
  EXPECT_EQ(waits()[2][19], "Command (Q,?,[,],G,L,T,R,M,F,E,S):");
}

TEST_F(CommandLoopOfferTest, DetailScreensComeBackToTheSamePage) {
  struct Case {
    const char* keys;
    const char* first_row_of_screen;
  };
  // M comes first so that a return to the wrong page would show. The waits are then the first
  // page, the second page, the detail screen and, after x, the entry again.
  const Case cases[] = {{"MFx", "Files Received:"}, {"MEx", "Errors:"}, {"MRx", "Requests for your sub(s):"},
                        {"M?x", "   Q)uit"}};
  for (const Case& c : cases) {
    run(kFull, c.keys);
    EXPECT_EQ(waits()[2][0], c.first_row_of_screen) << c.keys;
    EXPECT_EQ(waits()[3][0], "Analysis of NETDAT0.LOG entry number 1:") << c.keys;
    EXPECT_EQ(waits()[3][15], "      @15") << c.keys;
  }
}

TEST_F(CommandLoopOfferTest, DetailScreenOfAnEntryWithoutNodesComesBackToTheFirstPage) {
  run(kSubsOnly, "Rx");
  EXPECT_EQ(waits()[2][0], "Analysis of NETDAT0.LOG entry number 1:");
  EXPECT_EQ(waits()[2][19], "Command (Q,?,[,],G,L,T,R,S):");
}

TEST_F(CommandLoopOfferTest, SameEntryAgainResetsTheNodeWindow) {
  // A single entry of nine nodes: [ and G select it again without drawing
  // it, but the next M draws the first page again, not the third.
  const std::string nine = header(9) + "\r\n" + node_lines(11, 9);
  // The first M shows @15 to @18. Without the reset, the second would go on to @19 alone.
  for (const char* keys : {"M[M", "M]M", "MG1\rM"}) {
    run(nine, keys);
    EXPECT_EQ(waits().back()[15], "     @11               @12               @13               @14") << keys;
    EXPECT_EQ(waits().back()[0], "Analysis of NETDAT0.LOG entry number 1:") << keys;
  }
}

TEST_F(CommandLoopOfferTest, TTwiceShowsTheSameEntryOnItsFirstPage) {
  // Leaving by T drops the page that M had reached, unlike a detail screen, which comes back to
  // it.
  run(kFull + kSubsOnly, "MTT");
  EXPECT_EQ(waits().back()[0], "Analysis of NETDAT0.LOG entry number 1:");
  EXPECT_EQ(waits().back()[15], "     @11               @12               @13               @14");
}

TEST_F(CommandLoopOfferTest, LongConnectionTextIsCutAtTheLabels) {
  const std::string log = header(5) + "-Connected to '" + std::string(45, 'c') + "',\r\n\r\n" + node_lines(1, 5);
  run(log, "");
  const std::string& row6 = waits()[0][5];
  // The row's caption takes 15 columns, so 29 of the 45 letters fit before column 45.
  EXPECT_EQ(row6.substr(0, 44), "   Connection: " + std::string(29, 'c'));
  // Row 6 has no label here, so the text is cut even where nothing stands beside it.
  EXPECT_EQ(row6.substr(44), "");
  EXPECT_EQ(labels(waits()[0])[0], "(More Nodes)");
}

TEST_F(CommandLoopOfferTest, TotalsViewLabelsFollowOneAnotherOnRow9) {
  run(kFull, "T");
  const std::vector<std::string>& rows = waits()[1];
  EXPECT_EQ(rows[0], "Totals for NETDAT0.LOG");
  // Each label keeps its two trailing blanks; the row's own trailing blanks
  // are not shown by the rows.
  EXPECT_EQ(rows[8], "(Sub Requests)  (More Nodes)  (Files Received)  (Errors Recieved)");
  // With two blanks after each, the first three labels take 16, 14 and 18 columns. The last one
  // fills columns 49 to 65, so column 66 is its first trailing blank.
  EXPECT_EQ(console->keys.models_at_waits()[1].at(66, 9).ch, ' ');
  EXPECT_EQ(rows[16], "Command (Q,?,[,],G,L,T,R,M,F,E,S):");
  EXPECT_EQ(rows[19], "");
}

TEST_F(CommandLoopOfferTest, TotalsViewPagesItsOwnPaneAndComesBackToIt) {
  run(kFull, "TMFx");
  EXPECT_EQ(waits()[1][11], "     @11               @12               @13               @14");
  EXPECT_EQ(waits()[2][11], "      @15");
  EXPECT_EQ(waits()[2][16], "Command (Q,?,[,],G,L,T,R,F,E,S):");
  // After the files screen, the totals view again with the same page.
  EXPECT_EQ(waits()[4][0].rfind("Totals for", 0), 0u);
  EXPECT_EQ(waits()[4][11], "      @15");
}

TEST_F(CommandLoopOfferTest, TotalsOfALogWithoutErrorsOfferNoE) {
  // Log 0 has errors, files and more nodes, so any offer carried over from it would show in the
  // totals of log 1, which holds a sub request alone.
  run(kFull, "S1\rT", kSubsOnly);
  const std::vector<std::string>& rows = waits().back();
  EXPECT_EQ(rows[0], "Totals for NETDAT1.LOG");
  EXPECT_EQ(rows[8], "(Sub Requests)");
  EXPECT_EQ(rows[16], "Command (Q,?,[,],G,L,T,R,S):");
}

}  // namespace
