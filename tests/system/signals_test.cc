// SPDX-License-Identifier: MIT
// Termination signals: the first one received decides the exit status.
// Each case runs in a child process, as the handlers are the process's.
#include "system/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <vector>

namespace {

struct TwoSignalsCase {
  const char* name;
  std::vector<int> raised;
  int first;
};

void PrintTo(const TwoSignalsCase& c, std::ostream* os) { *os << c.name; }

class Termination : public ::testing::TestWithParam<TwoSignalsCase> {};

// The child raises the signals and exits with what pending_termination says.
int pending_after(const std::vector<int>& raised) {
  const pid_t child = ::fork();
  if (child == 0) {
    platform::install_signal_handlers(false);
    for (int sig : raised) ::raise(sig);
    ::_exit(platform::pending_termination());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_P(Termination, TheFirstSignalIsKept) {
  EXPECT_EQ(pending_after(GetParam().raised), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Termination,
    ::testing::Values(TwoSignalsCase{"none", {}, 0},
                      TwoSignalsCase{"term_then_int", {SIGTERM, SIGINT}, SIGTERM},
                      TwoSignalsCase{"int_then_term", {SIGINT, SIGTERM}, SIGINT},
                      TwoSignalsCase{"hup_then_quit", {SIGHUP, SIGQUIT}, SIGHUP},
                      TwoSignalsCase{"quit_twice_then_int", {SIGQUIT, SIGQUIT, SIGINT}, SIGQUIT}),
    [](const ::testing::TestParamInfo<TwoSignalsCase>& i) { return std::string(i.param.name); });

}  // namespace
