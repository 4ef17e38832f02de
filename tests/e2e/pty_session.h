// SPDX-License-Identifier: MIT
// Runs the built program for the end-to-end tests: in a real
// pseudo-terminal with nothing but a small job-control parent in between
// (no shell, which would repair the terminal and hide a fault), or with
// pipes for standard input and output.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/screen_emulator.h"

namespace e2e {

// The environment of a session on a UTF-8 xterm-256color; `extra` entries
// ("NAME=value") are added, and a "NAME" alone takes NAME out.
std::vector<std::string> session_environment(const std::vector<std::string>& extra = {});

// The line on standard error after fatal error 3 for a run in `dir` (the
// current directory when empty), which holds no CONFIG.DAT.
std::string no_host_here_line(const std::string& dir = "");

// The usual wait for something the program does, generous for sanitizer
// builds; a test that passes never waits for it in full.
constexpr int kPatienceMs = 15000;

// Where the program's standard input comes from: the terminal, a file (by
// its path), or a pipe that holds these bytes and then ends.
struct KeyInput {
  enum Kind { kTerminal, kFile, kPipe } kind = kTerminal;
  std::string path_or_bytes;
};

class PtySession {
 public:
  PtySession(const std::vector<std::string>& args, const std::vector<std::string>& env,
             int cols = 80, int rows = 25, const KeyInput& keys = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return program_; }
  void type(const std::string& bytes);
  void signal(int sig);
  // The user's side of the terminal goes away.
  void hang_up();
  void resize(int cols, int rows);

  // Reads the program's output until the condition holds or the time is up.
  bool wait_for(const std::function<bool(const ScreenEmulator&)>& condition, int timeout_ms);
  bool wait_for_text(const std::string& text, int timeout_ms = kPatienceMs);
  bool wait_stopped(int timeout_ms = kPatienceMs);
  // The raw wait status once the program has ended.
  std::optional<int> wait_exit(int timeout_ms = kPatienceMs);
  // True when the program is still running after this long.
  bool still_running_after(int ms);

  // The terminal's settings now, and as they were before the program ran.
  termios settings() const;
  const termios& initial_settings() const { return initial_; }

  const ScreenEmulator& screen() const { return screen_; }
  const std::string& output() const { return output_; }
  const std::string& error_output();

 private:
  void pump(int timeout_ms);
  // Reads the terminal until it has been quiet for a moment.
  void drain_output();

  int master_ = -1;
  int slave_ = -1;
  int events_ = -1;
  int errors_ = -1;
  pid_t helper_ = -1;
  pid_t program_ = -1;
  termios initial_{};
  ScreenEmulator screen_;
  std::string output_;
  std::string error_;
  bool stopped_ = false;
  std::optional<int> status_;
};

struct PipedRun {
  int status = -1;  // raw wait status
  std::string out;
  std::string err;
};

// Runs the program with pipes for standard input, output and error;
// `in_child`, when given, runs in the child just before the program.
PipedRun run_piped(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& input, const std::function<void()>& in_child = nullptr);

// Writes `bytes` to a child's standard input and closes it; a child that has
// exited before it took them all ends the writing, never the test (with
// SIGPIPE).
void feed_child(int fd, const std::string& bytes);

// One screen of a transcript: its 25 rows, trailing blanks removed.
using Page = std::vector<std::string>;

// The transcript's pages of a run with these arguments and keys: the
// screen at each wait for a key, then at exit.
std::vector<Page> transcript_pages(const std::vector<std::string>& args, const std::string& keys);

// The termios fields that matter, compared.
bool same_settings(const termios& a, const termios& b);

}  // namespace e2e
