// SPDX-License-Identifier: MIT
// What the program does before it takes the terminal: its own options and
// the host's option words, a wrong option, standard output that can't be
// written, descriptors 0 to 2 closed or a terminal on one side only, and a
// terminal type it can't use.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "support/scratch_dir.h"

namespace {

using e2e::PtySession;
using e2e::session_environment;
using e2e::kPatienceMs;

// How each of the program's descriptors 0, 1 and 2 is set up for a run.
enum class Stream {
  kPipe,      // a pipe: the test's input, or the output it reads
  kClosed,    // closed before the program starts
  kFull,      // /dev/full: every write fails with ENOSPC
  kTerminal,  // a pseudo-terminal; what the program writes to it is kept as `out`
};

struct Streams {
  Stream in = Stream::kPipe;
  Stream out = Stream::kPipe;
  Stream err = Stream::kPipe;
};

struct Finished {
  bool ended = false;  // false when the deadline passed and the program was killed
  int status = -1;     // the raw wait status
  std::string out;     // standard output (or the terminal's output)
  std::string err;
};

// Runs the program in the current directory with each descriptor as asked;
// `input` goes to a piped standard input, or is typed on the terminal.
Finished run_with(const std::vector<std::string>& args, const Streams& streams,
                  const std::string& input, const std::vector<std::string>& env = {}) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int master = -1, slave = -1;
  const bool pty = streams.in == Stream::kTerminal || streams.out == Stream::kTerminal ||
                   streams.err == Stream::kTerminal;
  if (pty && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  if ((streams.in == Stream::kPipe && ::pipe(in) != 0) ||
      (streams.out == Stream::kPipe && ::pipe(out) != 0) ||
      (streams.err == Stream::kPipe && ::pipe(err) != 0))
    return {};
  std::vector<std::string> argv{KESTRAVO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = e2e::session_environment(env);
  std::vector<char*> c_argv, c_envp;
  for (std::string& a : argv) c_argv.push_back(a.data());
  for (std::string& e : envp) c_envp.push_back(e.data());
  c_argv.push_back(nullptr);
  c_envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int pipe_end[3] = {in[0], out[1], err[1]};
    const Stream kinds[3] = {streams.in, streams.out, streams.err};
    // Everything is first moved above 2, so that closing one of 0 to 2
    // can't close what another is about to become.
    int source[3];
    for (int fd = 0; fd < 3; ++fd) {
      int from = -1;
      if (kinds[fd] == Stream::kPipe) from = pipe_end[fd];
      if (kinds[fd] == Stream::kTerminal) from = slave;
      if (kinds[fd] == Stream::kFull) from = ::open("/dev/full", O_WRONLY);
      source[fd] = from >= 0 ? ::fcntl(from, F_DUPFD, 10) : -1;
    }
    for (int fd = 0; fd < 3; ++fd) {
      if (source[fd] >= 0)
        ::dup2(source[fd], fd);
      else
        ::close(fd);
    }
    ::closefrom(3);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    ::execve(KESTRAVO_BINARY, c_argv.data(), c_envp.data());
    ::_exit(127);
  }
  for (int fd : {in[0], out[1], err[1], slave})
    if (fd >= 0) ::close(fd);
  if (in[1] >= 0) e2e::feed_child(in[1], input);
  if (master >= 0 && streams.in == Stream::kTerminal) {
    [[maybe_unused]] ssize_t n = ::write(master, input.data(), input.size());
  }

  Finished run;
  // Output is read until the program has ended and its pipes are drained.
  std::vector<pollfd> fds;
  std::vector<std::string*> sinks;
  if (out[0] >= 0) fds.push_back({out[0], POLLIN, 0}), sinks.push_back(&run.out);
  if (err[0] >= 0) fds.push_back({err[0], POLLIN, 0}), sinks.push_back(&run.err);
  if (master >= 0) fds.push_back({master, POLLIN, 0}), sinks.push_back(&run.out);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  bool exited = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!exited && ::waitpid(child, &run.status, WNOHANG) == child) exited = true;
    bool open = false;
    for (const pollfd& p : fds) open = open || p.fd >= 0;
    if (exited && !open) break;
    // The terminal never reports its end: once the program is gone it is
    // read to the last byte without waiting.
    if (::poll(fds.data(), fds.size(), exited ? 0 : 50) <= 0) {
      if (exited) break;
      continue;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[8192];
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  run.ended = exited || ::waitpid(child, &run.status, WNOHANG) == child;
  if (!run.ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &run.status, 0);
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  return run;
}

int exit_status(const Finished& run) {
  return run.ended && WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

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
  EXPECT_EQ(out.rfind("Usage: kestravo [--dir DIR] [--] [CONFIG | C] [L=n | LOG=n] [E=n | ENTRY=n]\r\n", 0), 0u);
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

// The program takes none of its input and is gone before the test has
// written it all: more than a pipe holds, so the write meets the closed end.
TEST(CommandLine, InputLeftUntakenByAProgramThatHasEndedIsDropped) {
  testing_support::ScratchDir dir;
  const std::string input(1 << 20, 'q');
  for (const char* option : {"--help", "--version"}) {
    const e2e::PipedRun run = e2e::run_piped({option}, session_environment(), input);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << option;
  }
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

constexpr const char* kBanner = "     Thank you for using Kestravo 1.001.";
// A wrong option is one line on standard error, which ends thus.
constexpr const char* kSeeHelp = "; kestravo --help shows the usage\n";
constexpr const char* kStale = "ERROR (2): Cannot open NOWHERE/NETDAT0.LOG\n";
constexpr const char* kFullDisk =
    "kestravo: cannot write to standard output: No space left on device\n";

// Each run is on a host whose settings file names a log directory that isn't
// there: a run that does setup shows the log and ends with 0, one that
// doesn't stops with ERROR (2).
TEST(CommandLineTable, EachLineGivesItsStreamTextAndStatus) {
  enum class Match { kExact, kStart, kContains };
  struct Case {
    std::vector<std::string> args;
    Stream out;
    int status;
    Match match;
    std::string out_text;
    std::string err;
  };
  const std::string usage = "Usage: kestravo [--dir DIR] [--] [CONFIG | C]";
  const std::string version = "Kestravo 1.001\n";
  const Case cases[] = {
      {{"-h"}, Stream::kPipe, 0, Match::kStart, usage, ""},
      {{"--help"}, Stream::kPipe, 0, Match::kStart, usage, ""},
      {{"-V"}, Stream::kPipe, 0, Match::kExact, version, ""},
      {{"--version"}, Stream::kPipe, 0, Match::kExact, version, ""},
      {{"L=1", "-V"}, Stream::kPipe, 0, Match::kExact, version, ""},
      {{"--help", "--x"}, Stream::kPipe, 0, Match::kStart, usage, ""},
      {{"--x"}, Stream::kPipe, 2, Match::kExact, "",
       std::string("kestravo: unknown option --x") + kSeeHelp},
      {{"--x", "--help"}, Stream::kPipe, 2, Match::kExact, "",
       std::string("kestravo: unknown option --x") + kSeeHelp},
      {{"--log=1"}, Stream::kPipe, 2, Match::kExact, "",
       std::string("kestravo: unknown option --log=1") + kSeeHelp},
      {{"--help=1"}, Stream::kPipe, 2, Match::kExact, "",
       std::string("kestravo: option --help takes no value") + kSeeHelp},
      // The host's own words, with or without '/', as they always were.
      {{"/c"}, Stream::kPipe, 0, Match::kContains, kBanner, ""},
      {{"C"}, Stream::kPipe, 0, Match::kContains, kBanner, ""},
      {{"/C/L=0"}, Stream::kPipe, 0, Match::kContains, kBanner, ""},
      {{"-c"}, Stream::kPipe, 1, Match::kContains, kBanner, kStale},
      {{"-x"}, Stream::kPipe, 1, Match::kContains, kBanner, kStale},
      // After "--" every word is the host's.
      {{"--"}, Stream::kPipe, 1, Match::kContains, kBanner, kStale},
      {{"--", "/c"}, Stream::kPipe, 0, Match::kContains, kBanner, ""},
      {{"--", "-h"}, Stream::kPipe, 1, Match::kContains, kBanner, kStale},
      {{"--", "--x"}, Stream::kPipe, 1, Match::kContains, kBanner, kStale},
      // The log for scripts and mail: the settings as they are, or the host's
      // own files for this run (/c); never both outputs at once.
      {{"--json"}, Stream::kPipe, 1, Match::kExact, "", kStale},
      {{"--report", "L=0"}, Stream::kPipe, 1, Match::kExact, "", kStale},
      {{"--json", "/c"}, Stream::kPipe, 0, Match::kStart, "{\"format\":\"kestravo-log\"", ""},
      {{"C", "--report"}, Stream::kPipe, 0, Match::kStart,
       "Call log NETDAT0.LOG (LOGS/NETDAT0.LOG): 1 call\n", ""},
      {{"--json", "--report"}, Stream::kPipe, 2, Match::kExact, "",
       std::string("kestravo: --json and --report exclude each other") + kSeeHelp},
      {{"--json=1"}, Stream::kPipe, 2, Match::kExact, "",
       std::string("kestravo: option --json takes no value") + kSeeHelp},
      // Standard output that takes nothing.
      {{"--json", "/c"}, Stream::kFull, 1, Match::kExact, "", kFullDisk},
      {{"--help"}, Stream::kFull, 1, Match::kExact, "", kFullDisk},
      {{"--version"}, Stream::kFull, 1, Match::kExact, "", kFullDisk},
      {{"/c"}, Stream::kFull, 1, Match::kExact, "", kFullDisk},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("kestravo" + line + (c.out == Stream::kFull ? " > /dev/full" : ""));
    testing_support::ScratchDir dir;
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, "=12/22/24 19:30:05 T   1234\n");
    dir.write("KESTRAVO.DAT", "\nNOWHERE/\n32\n");
    const Finished run = run_with(c.args, {Stream::kPipe, c.out, Stream::kPipe}, "]]Q");
    EXPECT_EQ(exit_status(run), c.status);
    switch (c.match) {
      case Match::kExact: EXPECT_EQ(run.out, c.out_text); break;
      case Match::kStart: EXPECT_TRUE(starts_with(run.out, c.out_text)) << run.out; break;
      case Match::kContains:
        EXPECT_NE(run.out.find(c.out_text), std::string::npos) << run.out;
        break;
    }
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CommandLineTable, ShortAndLongFormsPrintTheSameText) {
  testing_support::ScratchDir dir;
  const Finished h = run_with({"-h"}, {}, "");
  const Finished help = run_with({"--help"}, {}, "");
  EXPECT_EQ(h.out, help.out);
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  EXPECT_EQ(run_with({"-V"}, {}, "").out, run_with({"--version"}, {}, "").out);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A descriptor closed at start is no input and no output: the program ends
// as after Q, and no file it opens (the settings it writes, a log) takes the
// closed descriptor's place and receives the screens.
TEST(ClosedDescriptor, EndsAsAfterQAndWritesNothingIntoItsFiles) {
  std::string settings;
  {
    testing_support::ScratchDir dir;
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, "=12/22/24 19:30:05 T   1234\n");
    const Finished reference = run_with({}, {}, "Q");
    ASSERT_EQ(exit_status(reference), 0);
    settings = dir.read("KESTRAVO.DAT");
  }
  struct Case {
    const char* name;
    Streams streams;
    std::string input;
    bool banner_shown;  // on standard output or the terminal
  };
  const Case cases[] = {
      {"standard input closed", {Stream::kClosed, Stream::kPipe, Stream::kPipe}, "", true},
      {"standard output closed", {Stream::kPipe, Stream::kClosed, Stream::kPipe}, "]Q", false},
      {"standard error closed", {Stream::kPipe, Stream::kPipe, Stream::kClosed}, "]Q", true},
      {"standard input closed on a terminal",
       {Stream::kClosed, Stream::kTerminal, Stream::kTerminal}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScratchDir dir;
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, "=12/22/24 19:30:05 T   1234\n");
    const Finished run = run_with({}, c.streams, c.input);
    EXPECT_TRUE(run.ended) << "still running after " << kPatienceMs << " ms";
    EXPECT_EQ(exit_status(run), 0);
    EXPECT_EQ(run.out.find("Thank you for using") != std::string::npos, c.banner_shown)
        << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("KESTRAVO.DAT"), settings);
    EXPECT_EQ(dir.read("LOGS/NETDAT0.LOG"), "=12/22/24 19:30:05 T   1234\n");
  }
}

// Keys typed on a terminal while the screens go elsewhere arrive only with
// Enter: the program says so once, on standard error.
TEST(OneSidedTerminal, KeysFromATerminalAndScreensToAPipeAreAnnouncedOnce) {
  struct Case {
    const char* name;
    Streams streams;
    std::string err;
  };
  const std::string notice =
      "kestravo: standard output is not a terminal: writing screens as text; "
      "keys are read from standard input\n";
  const Case cases[] = {
      {"keys from the terminal", {Stream::kTerminal, Stream::kPipe, Stream::kPipe}, notice},
      {"keys from a pipe", {Stream::kPipe, Stream::kPipe, Stream::kPipe}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScratchDir dir;
    testing_support::write_host(dir, "LOGS/", "DATA/", 32, "=12/22/24 19:30:05 T   1234\n");
    const Finished run = run_with({}, c.streams, "]]Q\n");
    EXPECT_EQ(exit_status(run), 0);
    EXPECT_NE(run.out.find(kBanner), std::string::npos);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
