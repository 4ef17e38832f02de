// What the program does before it takes the terminal: --help, --version,
// and a terminal type it can't use.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

using e2e::PtySession;
using e2e::session_environment;

// Runs to the end on the terminal; the output must leave the terminal as
// it was and the directory empty.
std::string run_untouched(const std::vector<std::string>& args,
                          const std::vector<std::string>& env, int expected_status,
                          std::string* errors = nullptr) {
  testing_support::ScratchDir dir;
  PtySession s(args, env);
  const std::optional<int> status = s.wait_exit();
  EXPECT_TRUE(status.has_value());
  if (!status) return {};
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), expected_status);
  EXPECT_TRUE(e2e::same_settings(s.settings(), s.initial_settings()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  if (errors) *errors = s.error_output();
  return s.output();
}

TEST(CommandLine, VersionPrintsTheVersionOnly) {
  EXPECT_EQ(run_untouched({"--version"}, session_environment(), 0), "Kestravo 1.001\r\n");
}

TEST(CommandLine, HelpPrintsTheUsageAndTouchesNothing) {
  const std::string out = run_untouched({"--help"}, session_environment(), 0);
  EXPECT_EQ(out.rfind("Usage: kestravo [--dir DIR] [CONFIG | C] [L=n | LOG=n] [E=n | ENTRY=n]\r\n", 0), 0u);
  for (const char* part : {"--version", "KESTRAVO.DAT", "CONFIG.DAT", "STATUS.DAT",
                           "NETDATn.LOG", "PgDn (81) acts as Q", "Exit status", "--dir DIR",
                           "in any case", "regular file", "this run only"})
    EXPECT_NE(out.find(part), std::string::npos) << part;
  EXPECT_EQ(out.find('\033'), std::string::npos);
}

TEST(CommandLine, HelpGoesToAPipeToo) {
  testing_support::ScratchDir dir;
  const e2e::PipedRun run = e2e::run_piped({"/c", "--help"}, session_environment(), "");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_EQ(run.out.rfind("Usage: kestravo", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CommandLine, AnUnusableTerminalTypeIsOneLineOnStandardError) {
  struct Case {
    std::vector<std::string> env;
    std::string message;
  };
  const Case cases[] = {
      {{"TERM"}, "kestravo: TERM is not set, so the terminal type is unknown\n"},
      {{"TERM="}, "kestravo: TERM is not set, so the terminal type is unknown\n"},
      {{"TERM=no-such-terminal"},
       "kestravo: TERM=no-such-terminal: no terminfo entry for this terminal type\n"},
      {{"TERM=\033[31mx"}, "kestravo: TERM=?[31mx: no terminfo entry for this terminal type\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string errors;
    EXPECT_EQ(run_untouched({}, session_environment(c.env), 1, &errors), "");
    EXPECT_EQ(errors, c.message);
  }
}

}  // namespace
