// SPDX-License-Identifier: MIT
// The program with standard output not a terminal: keys from standard
// input, and the screen written as text at each wait and at exit.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

// Runs the program through pipes and checks its pages, exit status and standard error, first on a
// host with a log and then with nothing set up. Both tests hand the output to pages_of(), which
// splits it at the form feed lines and checks the form of each page on the way, so a malformed
// page fails a test even where its text is not looked at.
constexpr const char* kBanner = "     Thank you for using Kestravo 1.001.";

const std::string kLog =
    "=12/22/24 19:30:05 T   1234 Snt   12Rcvd   34                      Kestnet\n"
    "-Connected at 9600 baud\n";

// The pages of a transcript, each as its 25 rows; the form feed lines
// must end every page.
std::vector<std::vector<std::string>> pages_of(const std::string& out) {
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "a row without its newline";
    // An ASSERT would need a function returning void, so the loop is left by hand; end + 1 would
    // otherwise wrap to 0 and start over.
    if (end == std::string::npos) break;
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    if (line == "\f") {
      EXPECT_EQ(rows.size(), 25u);
      pages.push_back(rows);
      rows.clear();
    } else {
      // For an empty row npos + 1 is 0, which equals its size, so empty rows pass.
      EXPECT_EQ(line.find_last_not_of(' ') + 1, line.size()) << "trailing blanks";
      rows.push_back(line);
    }
  }
  EXPECT_TRUE(rows.empty()) << "a page without its form feed line";
  return pages;
}

bool has_row_starting(const std::vector<std::string>& page, const std::string& text) {
  for (const std::string& row : page)
    if (row.rfind(text, 0) == 0) return true;
  return false;
}

class Transcript : public ::testing::Test {
 protected:
  Transcript() { testing_support::write_host(dir, "LOGS/", "DATA/", 32, kLog); }
  testing_support::ScratchDir dir;
};

TEST_F(Transcript, APageAtEachWaitAndTheBannerAtExit) {
  struct Case {
    const char* name;
    // A std::string, as the PgDn case begins with a zero byte, where a C string would end.
    std::string input;
  };
  const Case cases[] = {
      {"Q", "Q"},
      {"q after a refused key", "xq"},
      {"end of input acts as Q", ""},
      {"PgDn acts as Q", std::string("\0Q", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::PipedRun run = e2e::run_piped({}, e2e::session_environment(), c.input);
    // The exit status means something only after a normal exit, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    const auto pages = pages_of(run.out);
    // One page for the first wait and one for the exit, so that front() and back() are different
    // pages.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(has_row_starting(pages.front(), "Command (")) << run.out;
    EXPECT_EQ(pages.back().front(), kBanner);
    EXPECT_EQ(run.err, "");
  }
}

TEST(TranscriptWithoutAHost, AFatalErrorIsItsLineOnStandardErrorAndStatusOne) {
  testing_support::ScratchDir empty;
  const e2e::PipedRun run = e2e::run_piped({}, e2e::session_environment(), "");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
  EXPECT_EQ(run.err, "ERROR (3): Cannot open CONFIG.DAT\n" + e2e::no_host_here_line());
  // The pause is a wait: the error's screen is a page, before the banner's.
  const auto pages = pages_of(run.out);
  ASSERT_EQ(pages.size(), 2u) << run.out;
  // The message may stand anywhere in a row, so has_row_starting() would not do.
  bool error_shown = false;
  for (const std::string& row : pages.front())
    error_shown = error_shown || row.find("ERROR (3): Cannot open CONFIG.DAT") != std::string::npos;
  EXPECT_TRUE(error_shown) << run.out;
  EXPECT_EQ(pages.back().front(), kBanner);
}

}  // namespace
