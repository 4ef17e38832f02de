// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/due_totals.h"
#include "driver/startup.h"
#include "support/growing_log.h"
#include "support/scratch_dir.h"
#include "support/test_console.h"

namespace {

using testing_support::row_colours;
using testing_support::ScratchDir;
using testing_support::TestConsole;

// One header line: date, time, direction, node, amounts and network text at
// their offsets in the log.
std::string header(int node, const std::string& network = "NetName") {
  char line[128];
  std::snprintf(line, sizeof line, "=01/02/03 12:34:56 T %-6d S: %4d Rcv:%4d%22s%s\r\n", node, 12, 34, "",
                network.c_str());
  return line;
}

// A log of `entries` entries, each a header line alone, naming nodes 1, 2, ...
std::string plain_log(int entries) {
  std::string log;
  for (int i = 1; i <= entries; ++i) log += header(i);
  return log;
}

std::string heading(const std::vector<std::string>& rows) { return rows[0]; }

const std::string kPlainPrompt = "Command (Q,?,[,],G,L,T,S):";

class CommandLoopTest : public ::testing::Test {
 protected:
  void host(const std::string& log0, const std::string& log1 = plain_log(2),
            const std::string& log2 = plain_log(1)) {
    testing_support::write_host(dir, "logs/", "data/", 32, log0, log1, log2);
  }
  // Runs the program on the key script; returns the exit status.
  int run(const std::string& keys, std::vector<std::string> args = {}) {
    console = std::make_unique<TestConsole>(keys);
    return testing_support::run_with_keys(*console, std::move(args));
  }
  const std::vector<std::vector<std::string>>& waits() const { return console->keys.screens_at_waits(); }
  const std::vector<platform::ScreenModel>& models() const { return console->keys.models_at_waits(); }

  ScratchDir dir;
  std::unique_ptr<TestConsole> console;
};

TEST_F(CommandLoopTest, StartDrawsTheFirstEntryAndOffersTheFixedKeys) {
  host(plain_log(3));
  EXPECT_EQ(run("Q"), 0);
  ASSERT_EQ(waits().size(), 1u);
  const std::vector<std::string>& rows = waits()[0];
  EXPECT_EQ(rows[0], "Analysis of NETDAT0.LOG entry number 1:");
  EXPECT_EQ(rows[19], kPlainPrompt);
  // Words and punctuation yellow, key letters light cyan.
  EXPECT_EQ(row_colours(models()[0], 20, 1, 26), "eeeeeeeee" "bebebebebebebebe" "e");
  EXPECT_EQ(models()[0].row(), 20);
  EXPECT_EQ(models()[0].col(), 28);
  // Q leaves through the exit banner.
  EXPECT_NE(testing_support::row_text(console->screen, 1).find("Thank you for using"), std::string::npos);
}

TEST_F(CommandLoopTest, EndOfInputStopsLikeQ) {
  host(plain_log(1));
  EXPECT_EQ(run(""), 0);
  EXPECT_NE(testing_support::row_text(console->screen, 1).find("Thank you for using"), std::string::npos);
}

TEST_F(CommandLoopTest, KeysOutsideTheOfferAreIgnoredAndLowerCaseIsEchoedUpper) {
  host(plain_log(1));
  // M, F, E and R are not offered for an entry without nodes or texts.
  EXPECT_EQ(run("xMFERg1\r"), 0);
  // A wait for each key and one that meets the end of the input.
  ASSERT_EQ(waits().size(), 9u);
  // The key taken is echoed in white after the prompt; the single entry is
  // not drawn again, so the prompt written at the next pass leaves it standing.
  const std::vector<std::string>& last = waits().back();
  EXPECT_EQ(last[19], kPlainPrompt + " G");
  EXPECT_EQ(row_colours(models().back(), 20, 28, 1), "f");
  EXPECT_EQ(last[20], "Enter Record Number: 1");
}

TEST_F(CommandLoopTest, BracketsMoveAndWrapAroundTheLog) {
  struct Case {
    const char* keys;
    const char* entry;
  };
  const Case cases[] = {
      {"]", "2"}, {"]]", "3"}, {"]]]", "1"}, {"[", "3"}, {"[[", "2"}, {"][", "1"},
  };
  for (const Case& c : cases) {
    host(plain_log(3));
    run(c.keys);
    EXPECT_EQ(heading(waits().back()), std::string("Analysis of NETDAT0.LOG entry number ") + c.entry + ":")
        << c.keys;
  }
}

TEST_F(CommandLoopTest, GoToAnEntryBoundsTheReply) {
  struct Case {
    const char* reply;
    const char* entry;
  };
  const Case cases[] = {
      {"2", "2"},  {"3", "3"},   {"0", "1"},    {"-5", "1"},  {"", "1"},
      {"abc", "1"}, {"99", "3"}, {" +2", "2"}, {"2x", "2"},
      // At most four characters are taken: "12345" reads as 1234.
      {"12345", "3"},
      // A control byte is kept: the number ends before it, or is none.
      {"2\t3", "2"}, {"\x01" "3", "1"}, {"\x1b" "3", "1"},
      // and counts toward the four: "\x01\x01\x01" "2" "3" keeps no 3.
      {"1\x01\x01\x01" "2", "1"},
  };
  for (const Case& c : cases) {
    host(plain_log(3));
    run(std::string("]G") + c.reply + "\r");
    EXPECT_EQ(heading(waits().back()), std::string("Analysis of NETDAT0.LOG entry number ") + c.entry + ":")
        << '"' << c.reply << '"';
  }
}

TEST_F(CommandLoopTest, GPromptsBelowTheEcho) {
  host(plain_log(3));
  run("G");
  ASSERT_EQ(waits().size(), 3u);
  EXPECT_EQ(waits()[1][19], kPlainPrompt + " G");
  EXPECT_EQ(waits()[1][20], "Enter Record Number:");
  EXPECT_EQ(row_colours(models()[1], 21, 1, 20), std::string(20, 'b'));
}

TEST_F(CommandLoopTest, SameEntrySelectedAgainIsNotRedrawn) {
  struct Case {
    const char* name;
    int entries;
    const char* keys;
    int row;             // 1-based row that only a redraw would clear
    const char* leftover;
  };
  const Case cases[] = {
      {"single_entry_up", 1, "[", 20, "Command (Q,?,[,],G,L,T,S): ["},
      {"single_entry_down", 1, "]", 20, "Command (Q,?,[,],G,L,T,S): ]"},
      {"go_to_the_entry_shown", 3, "G1\r", 21, "Enter Record Number: 1"},
  };
  for (const Case& c : cases) {
    host(plain_log(c.entries));
    run(c.keys);
    EXPECT_EQ(waits().back()[c.row - 1], c.leftover) << c.name;
  }
  // A new entry clears the screen before it is drawn.
  host(plain_log(3));
  run("]");
  EXPECT_EQ(waits().back()[19], kPlainPrompt);
}

TEST_F(CommandLoopTest, HelpScreen) {
  host(plain_log(3));
  run("?x");
  ASSERT_EQ(waits().size(), 3u);
  const std::vector<std::string> expected = {
      "   Q)uit",
      "   ?) Help (this menu)",
      "   L)ist Nodes Again",
      "   ])) Scroll down one entry",
      "   [) Scroll up one entry",
      "   G)oto Entry #",
      "   S)elect Log",
      "   T)otals for Log",
      "  *F)iles Recieved",
      "  *E)rrors",
      "  *M)ore Nodes",
      "  *R)equested Sub Messages",
      "",
      "  *Only available if displayed.",
      "   [ and ] scroll around the ends of the log.",
      "Hit a key...",
  };
  std::vector<std::string> help = waits()[1];
  help.resize(expected.size());
  std::vector<std::string> want = expected;
  want[3] = "   ]) Scroll down one entry";
  EXPECT_EQ(help, want);
  // The blanks keep the white of the echo before the screen was cleared.
  EXPECT_EQ(row_colours(models()[1], 1, 1, 8), "fffcdbbb");
  EXPECT_EQ(row_colours(models()[1], 9, 1, 6), "77c*cdb");
  EXPECT_EQ(row_colours(models()[1], 14, 1, 4), "77c*d");
  // Back on the entry after a key.
  EXPECT_EQ(heading(waits()[2]), "Analysis of NETDAT0.LOG entry number 1:");
}

TEST_F(CommandLoopTest, HelpInTheTotalsViewSaysHowToLeaveIt) {
  host(plain_log(3));
  run("T?x");
  ASSERT_EQ(waits().size(), 4u);
  EXPECT_EQ(waits()[2][15], "   [, ], or G will cancel display of log totals.");
  EXPECT_EQ(waits()[2][16], "Hit a key...");
  // The totals view stays after the help screen.
  EXPECT_EQ(waits()[3][16], kPlainPrompt);
}

TEST_F(CommandLoopTest, TotalsViewPromptsOnRow17AndTSwitchesBack) {
  host(plain_log(3));
  run("]TT");
  ASSERT_EQ(waits().size(), 4u);
  EXPECT_EQ(waits()[2][16], kPlainPrompt);
  EXPECT_EQ(waits()[2][19], "");
  for (const std::string& row : waits()[2]) EXPECT_EQ(row.find("Analysis"), std::string::npos);
  EXPECT_EQ(heading(waits()[3]), "Analysis of NETDAT0.LOG entry number 2:");
  EXPECT_EQ(waits()[3][19], kPlainPrompt);
}

TEST_F(CommandLoopTest, LeavingTheTotalsView) {
  struct Case {
    const char* keys;
    const char* entry;
    int row;            // a row only a redraw clears
  };
  const Case cases[] = {
      // [ and ] return to the entry shown before, without moving.
      {"]T[", "2", 18},
      {"]T]", "2", 18},
      {"]TG3\r", "3", 18},
      // G to the entry shown before still redraws.
      {"]TG2\r", "2", 18},
  };
  for (const Case& c : cases) {
    host(plain_log(3));
    run(c.keys);
    const std::vector<std::string>& rows = waits().back();
    EXPECT_EQ(heading(rows), std::string("Analysis of NETDAT0.LOG entry number ") + c.entry + ":") << c.keys;
    EXPECT_EQ(rows[c.row - 1], "") << c.keys;
    EXPECT_EQ(rows[19], kPlainPrompt) << c.keys;
  }
}

TEST_F(CommandLoopTest, SelectLogBoundsTheReplyAndStartsAtEntry1) {
  struct Case {
    const char* reply;
    const char* heading;
  };
  const Case cases[] = {
      {"1", "Analysis of NETDAT1.LOG entry number 1:"},
      {"2", "Analysis of NETDAT2.LOG entry number 1:"},
      {"7", "Analysis of NETDAT2.LOG entry number 1:"},
      {"-1", "Analysis of NETDAT0.LOG entry number 1:"},
      {"", "Analysis of NETDAT0.LOG entry number 1:"},
      {"0", "Analysis of NETDAT0.LOG entry number 1:"},  // the same log, opened anew
  };
  for (const Case& c : cases) {
    host(plain_log(3));
    run(std::string("]]S") + c.reply + "\r");
    EXPECT_EQ(heading(waits().back()), c.heading) << '"' << c.reply << '"';
  }
}

TEST_F(CommandLoopTest, SelectLogPromptsBelowTheEcho) {
  host(plain_log(3));
  run("S");
  EXPECT_EQ(waits()[1][20], "Enter Log Number:");
}

TEST_F(CommandLoopTest, SelectLogLeavesTheTotalsView) {
  host(plain_log(3));
  run("TS1\r");
  EXPECT_EQ(heading(waits().back()), "Analysis of NETDAT1.LOG entry number 1:");
  EXPECT_EQ(waits().back()[19], kPlainPrompt);
}

TEST_F(CommandLoopTest, SelectingAMissingLogStopsWithError2NamingIt) {
  host(plain_log(3));
  std::remove("logs/NETDAT1.LOG");
  EXPECT_EQ(run("S1\r"), 1);
  EXPECT_EQ(console->fatal_message, "ERROR (2): Cannot open logs/NETDAT1.LOG");
  EXPECT_EQ(console->delay.waits, std::vector<int>{2000});
}

// Counts the call logs this process holds open at every key read.
class CountingKeys : public platform::KeySource {
 public:
  CountingKeys(platform::KeySource& keys) : keys_(keys) {}
  int read_key() override {
    open_logs.push_back(count_open_logs());
    return keys_.read_key();
  }
  std::vector<int> open_logs;

 private:
  static int count_open_logs() {
    // Descriptors of the same log (a summing of its own reads one) count once.
    std::set<std::string> logs;
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    while (dirent* e = ::readdir(fds)) {
      char target[4096];
      std::string link = std::string("/proc/self/fd/") + e->d_name;
      ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      if (std::string(target).find("NETDAT") != std::string::npos) logs.insert(target);
    }
    ::closedir(fds);
    return static_cast<int>(logs.size());
  }
  platform::KeySource& keys_;
};

TEST_F(CommandLoopTest, AfterEverySelectExactlyOneLogIsOpen) {
  host(plain_log(3));
  console = std::make_unique<TestConsole>("S1\rS2\rS2\rS0\r");
  CountingKeys keys(console->keys);
  kestravo::Console counting{console->screen, keys, console->delay};
  kestravo::ConsoleBinding bound(counting);
  testing_support::run_with_keys(*console, {});
  // One count per key read: the first prompt, then the reply keys and prompts.
  ASSERT_FALSE(keys.open_logs.empty());
  for (int open : keys.open_logs) EXPECT_EQ(open, 1);
  EXPECT_EQ(heading(console->keys.screens_at_waits().back()), "Analysis of NETDAT0.LOG entry number 1:");
}

// Summed before the first screen or after it, a run shows the same screens
// at every key and ends the same way: the totals view, its detail screens,
// the moves and S to other logs among them.
TEST_F(CommandLoopTest, TotalsSummedAfterTheFirstScreenShowWhatTheyShowSummedBefore) {
  std::string busy;
  for (int k = 0; k < 12; ++k) busy += testing_support::entry(k, 10 * k + 1, k, 5);
  host(busy, plain_log(4), "");
  const std::string keys = "TMFEMT]][G7\rTS1\rTS2\rT]S0\rLT";
  std::vector<std::vector<std::vector<std::string>>> shown;
  for (const auto timing :
       {kestravo::TotalsTiming::kBeforeFirstScreen, kestravo::TotalsTiming::kAfterFirstScreen}) {
    kestravo::set_totals_timing(timing);
    EXPECT_EQ(run(keys), 0);
    shown.push_back(waits());
    shown.back().push_back(testing_support::screen_rows(console->screen));
  }
  kestravo::set_totals_timing(kestravo::TotalsTiming::kByProcessors);
  ASSERT_EQ(shown[0].size(), shown[1].size());
  for (std::size_t i = 0; i < shown[0].size(); ++i) EXPECT_EQ(shown[0][i], shown[1][i]) << "wait " << i;
  // The totals view was reached, with the busy log's sums.
  bool totals_seen = false;
  for (const auto& rows : shown[1])
    totals_seen = totals_seen || rows[0].find("Totals") != std::string::npos;
  EXPECT_TRUE(totals_seen);
}

TEST_F(CommandLoopTest, EmptyLog) {
  host("", plain_log(2));
  EXPECT_EQ(run("[]G2\rL?x"), 0);
  const std::vector<std::string>& first = waits()[0];
  EXPECT_EQ(first[0], "Analysis of NETDAT0.LOG:");
  EXPECT_EQ(first[2], "This log holds no entries.");
  EXPECT_EQ(first[19], kPlainPrompt);
  // [, ], G and L keep the empty log's screen; ? shows the help and comes back.
  for (std::size_t w = 1; w < waits().size(); ++w) {
    if (waits()[w][0] == "   Q)uit") continue;
    EXPECT_EQ(waits()[w][0], "Analysis of NETDAT0.LOG:") << w;
    EXPECT_EQ(waits()[w][2], "This log holds no entries.") << w;
  }
}

TEST_F(CommandLoopTest, EmptyLogWithAnEntryOption) {
  host("", plain_log(2));
  EXPECT_EQ(run("", {"E=3"}), 0);
  EXPECT_EQ(waits()[0][2], "This log holds no entries.");
}

TEST_F(CommandLoopTest, SelectOntoAndFromAnEmptyLog) {
  host(plain_log(3), "");
  run("]S1\rTTS0\r");
  // The empty log at the wait for the first T, and again after the second.
  ASSERT_EQ(waits().size(), 10u);
  for (int w : {4, 6}) {
    EXPECT_EQ(waits()[w][0], "Analysis of NETDAT1.LOG:") << w;
    EXPECT_EQ(waits()[w][2], "This log holds no entries.") << w;
  }
  EXPECT_EQ(heading(waits().back()), "Analysis of NETDAT0.LOG entry number 1:");
}

}  // namespace

namespace {

// Hosts whose log 0 holds this many entries, each header alone: entry i
// calls node i and sends 12k, the last one 900k, so totals that leave the
// last entry out are 888k short.
struct HostSizeCase {
  int entries;
};

void PrintTo(const HostSizeCase& c, std::ostream* os) { *os << c.entries << " entries"; }

class HostSize : public CommandLoopTest, public ::testing::WithParamInterface<HostSizeCase> {
 protected:
  void SetUp() override {
    const int n = GetParam().entries;
    std::string log = plain_log(n - 1);
    std::string last = header(n);
    last.replace(last.find("S:   12"), 7, "S:  900");
    host(log + last);
  }
  std::string entry_heading(int number) const {
    return "Analysis of NETDAT0.LOG entry number " + std::to_string(number) + ":";
  }
  std::string to_line(int node) const { return "   To  : @" + std::to_string(node) + " (NetName)"; }
};

TEST_P(HostSize, GoReachesTheLastEntryAndTheBracketsWrapFromIt) {
  const int n = GetParam().entries;
  const std::string go = "G" + std::to_string(n) + "\r";
  EXPECT_EQ(run(go + "][["), 0);
  // A wait before each key and one at the end of the input.
  ASSERT_EQ(waits().size(), go.size() + 3 + 1);
  const std::vector<std::string>& at_last = waits()[go.size()];
  EXPECT_EQ(heading(at_last), entry_heading(n));
  EXPECT_EQ(at_last[2].substr(0, to_line(n).size()), to_line(n));
  EXPECT_EQ(heading(waits()[go.size() + 1]), entry_heading(1)) << "] wraps from the last entry to the first";
  EXPECT_EQ(heading(waits()[go.size() + 2]), entry_heading(n)) << "[ wraps from the first entry to the last";
  EXPECT_EQ(heading(waits()[go.size() + 3]), entry_heading(n - 1));
}

TEST_P(HostSize, EntryOptionReachesTheLastEntry) {
  const int n = GetParam().entries;
  EXPECT_EQ(run("Q", {"E=" + std::to_string(n)}), 0);
  EXPECT_EQ(heading(waits()[0]), entry_heading(n));
  EXPECT_EQ(run("Q", {"E=" + std::to_string(n + 1)}), 0);
  EXPECT_EQ(heading(waits()[0]), entry_heading(n)) << "bounded to the entries there are";
}

TEST_P(HostSize, TotalsSumEveryEntryUpToTheLast) {
  const int n = GetParam().entries;
  EXPECT_EQ(run("T"), 0);
  const std::vector<std::string>& totals = waits()[1];
  EXPECT_EQ(heading(totals), "Totals for NETDAT0.LOG");
  const std::string sent = "            Sent       : " + std::to_string(12 * (n - 1) + 900) + "k";
  const std::string rcvd = "            Received   : " + std::to_string(34 * n) + "k";
  EXPECT_EQ(totals[3].substr(0, sent.size()), sent);
  EXPECT_EQ(totals[4].substr(0, rcvd.size()), rcvd);
}

INSTANTIATE_TEST_SUITE_P(Entries, HostSize,
                         ::testing::Values(HostSizeCase{49}, HostSizeCase{50}, HostSizeCase{51},
                                           HostSizeCase{1000}),
                         [](const ::testing::TestParamInfo<HostSizeCase>& i) {
                           return std::to_string(i.param.entries) + "Entries";
                         });

}  // namespace
