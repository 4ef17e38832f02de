// SPDX-License-Identifier: MIT
// The host appends to the open log while the program runs in a real
// pseudo-terminal: what the screen shows at the command prompt, what waits
// while a help screen or a reply is up, and the log replaced, cut or
// written anew. The totals shown always equal those S gives.
#include <sched.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::PtySession;
using e2e::session_environment;

constexpr const char* kLog = "LOGS/NETDAT0.LOG";
constexpr int kTotalsPromptRow = 17;
// Longer than the once-a-second look and what a busy machine adds to it.
constexpr int kSettleMs = 1600;

// An entry to `node` with `sent` k sent, a statistics line for the node, a
// file received and a duplicate post; `closed` adds the blank line that
// ends it, without which lines appended later still belong to it.
std::string entry(int node, int sent, bool closed = true) {
  char header[100];
  std::snprintf(header, sizeof header,
                "=11/05/96 02:10:05 T %-6dS:  %3dk R:    2k  14400 bps          HarborNet\r\n",
                node, sent);
  std::string e = header;
  e += "-Connected at 14400 'CONNECT 14400'\r\n-Used Zmodem, 1650 cps\r\n\r\n";
  e += "!Total: 9 msgs, 17k\r\n! @" + std::to_string(node) + ": 2 msgs, 3k\r\n\r\n";
  e += "+Got NEWS.ZIP\r\n";
  if (closed) e += "\r\n";
  return e;
}

void append(const std::string& bytes, const char* path = kLog) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

std::vector<std::string> rows(const PtySession& s, int last = 25) {
  std::vector<std::string> r;
  for (int row = 1; row <= last; ++row) r.push_back(s.screen().row(row));
  return r;
}

// Reads the program's output for a while, whatever it shows.
void watch_for(PtySession& s, int ms) {
  s.wait_for([](const e2e::ScreenEmulator&) { return false; }, ms);
}

bool shows(PtySession& s, const std::string& text) { return s.wait_for_text(text); }

class GrowingLog : public ::testing::Test {
 protected:
  void start(const std::string& log) {
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, log);
    session = std::make_unique<PtySession>(std::vector<std::string>{}, session_environment());
    ASSERT_TRUE(shows(*session, "Command (")) << session->output();
  }
  // The totals view's rows down to its prompt, once it is drawn.
  std::vector<std::string> totals_rows() {
    EXPECT_TRUE(session->wait_for(
        [](const e2e::ScreenEmulator& screen) {
          return screen.row(1).find("Totals for") != std::string::npos &&
                 screen.row(kTotalsPromptRow).find("Command (") != std::string::npos;
        },
        e2e::kPatienceMs));
    return rows(*session, kTotalsPromptRow);
  }
  // Appends to the log: the screen stays as it was while the program looks.
  void expect_unchanged_by(const std::string& bytes) {
    const std::vector<std::string> before = rows(*session);
    append(bytes);
    watch_for(*session, kSettleMs);
    EXPECT_EQ(rows(*session), before);
  }
  // What S gives now: the log read anew and its totals view.
  std::vector<std::string> totals_after_s() {
    session->type("S");
    EXPECT_TRUE(shows(*session, "Enter Log Number:"));
    session->type("0\r");
    EXPECT_TRUE(shows(*session, "entry number 1:"));
    session->type("T");
    return totals_rows();
  }

  testing_support::ScratchDir dir;
  std::unique_ptr<PtySession> session;
};

TEST_F(GrowingLog, AppendedEntriesReachTheTotalsAndTheEntryKeysAndLeaveOtherScreensAlone) {
  start(entry(11, 10) + entry(12, 20));
  PtySession& s = *session;
  // Entry 1 is not the last: nothing on its screen changes.
  expect_unchanged_by(entry(13, 77));
  // "[" from the first reaches the new last entry, "]" from there the first
  // again, and G the new entry by its number.
  s.type("[");
  ASSERT_TRUE(shows(s, "entry number 3:")) << s.screen().row(1);
  EXPECT_TRUE(shows(s, "@13"));
  s.type("]");
  ASSERT_TRUE(shows(s, "entry number 1:"));
  s.type("G");
  ASSERT_TRUE(shows(s, "Enter Record Number:"));
  s.type("3\r");
  ASSERT_TRUE(shows(s, "entry number 3:"));

  // The totals view takes each new entry at once, no key pressed.
  s.type("T");
  EXPECT_TRUE(shows(s, "Sent       : 107k"));
  append(entry(14, 100));
  EXPECT_TRUE(shows(s, "Sent       : 207k")) << s.screen().row(4);
  const std::vector<std::string> followed = totals_rows();
  EXPECT_EQ(totals_after_s(), followed);

  // The entry view of the last entry is drawn again when that entry grows:
  // its labels and keys as they now are.
  append(entry(15, 5, false));
  s.type("[");
  watch_for(s, kSettleMs);  // a key typed with the append may come first
  ASSERT_TRUE(shows(s, "entry number 1:"));  // S selected entry 1; "[" leaves the totals on it
  s.type("G");
  ASSERT_TRUE(shows(s, "Enter Record Number:"));
  s.type("5\r");
  ASSERT_TRUE(shows(s, "entry number 5:"));
  EXPECT_EQ(s.screen().find_row("Errors Recieved"), 0);
  append("9Duplicate post (subtype 7)\r\n");
  EXPECT_TRUE(shows(s, "(Errors Recieved)"));
  EXPECT_NE(s.screen().row(20).find(",E,"), std::string::npos) << s.screen().row(20);
  s.type("q");
}

// On one processor the first screen comes before the totals are summed:
// calls appended at once, while they may still be summed, reach the totals
// all the same, and Q ends the run as ever.
TEST_F(GrowingLog, OnOneProcessorCallsAppendedWhileTheTotalsAreSummedReachThem) {
  std::string log;
  for (int k = 0; k < 3000; ++k) log += entry(20 + k % 50, k % 900);
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ::sched_setaffinity(0, sizeof one, &one);  // the session's program inherits it
  start(log);
  ::sched_setaffinity(0, sizeof all, &all);
  PtySession& s = *session;
  append(entry(13, 77) + entry(14, 5));
  s.type("T");
  const std::vector<std::string> totals = totals_rows();
  EXPECT_EQ(totals, totals_after_s());
  s.type("q");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST_F(GrowingLog, AnEntryAppendedLineByLineWithLongPausesGivesTheTotalsOfSAtEveryStep) {
  start(entry(11, 10));
  PtySession& s = *session;
  s.type("T");
  std::vector<std::string> last = totals_rows();
  int changes = 0;
  // The header, the connection lines, the statistics, a file received and
  // a message line, each after a pause longer than two seconds.
  const std::string header = entry(16, 40, false).substr(0, entry(16, 40, false).find('\n') + 1);
  const std::vector<std::string> pieces{
      header, "-Connected at 2400 'CONNECT 2400'\r\n\r\n",
      "!Total: 4 msgs, 6k\r\n! @16: 4 msgs, 6k\r\n\r\n", "+Got MAIL.ZIP\r\n",
      "9Duplicate post (subtype 3)\r\n"};
  for (const std::string& piece : pieces) {
    append(piece);
    watch_for(s, 2100);
    const std::vector<std::string> shown = totals_rows();
    if (shown != last) ++changes;
    EXPECT_EQ(totals_after_s(), shown) << "after " << piece;
    last = shown;
  }
  EXPECT_GE(changes, 3);
  s.type("q");
}

TEST_F(GrowingLog, AChangeWaitsWhileTheHelpScreenOrAReplyIsUp) {
  start(entry(11, 10) + entry(12, 20));
  PtySession& s = *session;
  s.type("T");
  ASSERT_TRUE(shows(s, "Sent       : 30k"));
  s.type("?");
  ASSERT_TRUE(shows(s, "Hit a key..."));
  expect_unchanged_by(entry(13, 100));
  s.type(" ");
  EXPECT_TRUE(shows(s, "Sent       : 130k"));

  // A reply half typed: the screen stays as it is until Enter.
  s.type("G");
  ASSERT_TRUE(shows(s, "Enter Record Number:"));
  s.type("1");
  watch_for(s, 300);
  expect_unchanged_by(entry(14, 200));
  s.type("\r");
  ASSERT_TRUE(shows(s, "entry number 1:"));
  s.type("T");
  EXPECT_TRUE(shows(s, "Sent       : 330k"));
  s.type("q");
}

TEST_F(GrowingLog, ARotationReadsTheOldLogToItsEndThenTheNewOneOnceItHoldsAnEntry) {
  start(entry(11, 10));
  PtySession& s = *session;
  s.type("T");
  ASSERT_TRUE(shows(s, "Sent       : 10k"));
  // An entry written just before the nightly rename still counts.
  append(entry(12, 20));
  fs::rename(kLog, "LOGS/NETDAT1.LOG");
  append("");
  EXPECT_TRUE(shows(s, "Sent       : 30k"));
  // The new log holds no entry yet: the old picture stays.
  watch_for(s, kSettleMs);
  const std::vector<std::string> waiting = rows(s);
  append("=11/06/96 00:00:01 F 9");
  // Until the new log is read, as S reads it: entry 1, the entry view.
  EXPECT_TRUE(shows(s, "entry number 1:")) << s.screen().row(1);
  EXPECT_NE(rows(s), waiting);
  append(std::string("     S:    1k R:    2k  14400 bps          HarborNet\r\n"));
  s.type("T");
  EXPECT_TRUE(shows(s, "Sent       : 1k"));
  append(entry(21, 50));
  EXPECT_TRUE(shows(s, "Sent       : 51k"));
  EXPECT_EQ(totals_after_s(), totals_rows());
  s.type("q");
}

TEST_F(GrowingLog, ACutLogAndOneWrittenAnewAtTheSameSizeAreReadAnew) {
  const std::string first = entry(11, 10);
  start(first + entry(12, 20) + entry(13, 30));
  PtySession& s = *session;
  s.type("T");
  ASSERT_TRUE(shows(s, "Sent       : 60k"));
  fs::resize_file(kLog, first.size());
  EXPECT_TRUE(shows(s, "entry number 1:"));
  s.type("T");
  EXPECT_TRUE(shows(s, "Sent       : 10k"));

  // The same bytes but for the node and the amount: as long as before.
  const std::string rewritten = entry(44, 90);
  ASSERT_EQ(rewritten.size(), first.size());
  std::fstream(kLog, std::ios::binary | std::ios::in | std::ios::out) << rewritten;
  EXPECT_TRUE(shows(s, "@44")) << s.screen().row(3);
  EXPECT_TRUE(shows(s, "entry number 1:"));
  s.type("T");
  EXPECT_TRUE(shows(s, "Sent       : 90k"));
  s.type("q");
}

}  // namespace
