// SPDX-License-Identifier: MIT
#include "e2e/tmux_pane.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Drives a program in detached tmux sessions by running a tmux command line for each operation
// through popen and reading back what it prints. Each pane has a server of its own, found by a
// socket name made of the process id and a counter, so panes of one process and of parallel ones
// stay apart. The constructor starts the session, the destructor kills the server, and the calls
// between go through tmux(), which drops standard error: a command that fails raises no error
// here.
std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

int next_pane = 0;

}  // namespace

// Within single quotes sh takes every character as it stands except the quote itself, which is
// written by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

void copy_demo_host(const std::string& dir) {
  fs::copy(fs::path(KESTRAVO_SOURCE_DIR) / "demo", dir, fs::copy_options::recursive);
}

// The directory is quoted twice, once for the pane's shell and once for the shell of popen. With
// remain-on-exit the pane can still be read after its command has ended.
TmuxPane::TmuxPane(const std::string& dir, const std::string& command, int cols, int rows)
    : socket_("kestravo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(next_pane++)),
      cols_(cols),
      rows_(rows) {
  // -u: the pane shows UTF-8 whatever the test's own locale.
  tmux("-u -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
       std::to_string(rows) + " -s s " +
       shell_quoted("cd " + shell_quoted(dir) + " && " + command) +
       " \\; set-option -t s remain-on-exit on");
}

TmuxPane::~TmuxPane() { tmux("kill-server"); }

std::string TmuxPane::tmux(const std::string& args) {
  return run_command("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void TmuxPane::type(const std::string& keys) { tmux("send-keys -t s -l " + shell_quoted(keys)); }
void TmuxPane::press(const std::string& key) { tmux("send-keys -t s " + key); }

std::vector<std::string> TmuxPane::rows() {
  std::vector<std::string> out;
  std::istringstream text(tmux("capture-pane -p -t s"));
  for (std::string line; std::getline(text, line);) {
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row goes.
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
  }
  out.resize(static_cast<std::size_t>(rows_));
  return out;
}

std::string TmuxPane::history() { return tmux("capture-pane -p -S - -t s"); }

ScreenEmulator TmuxPane::cells() {
  // The capture with its attributes, played onto an emulated screen.
  std::string text = tmux("capture-pane -p -e -t s");
  std::string played;
  for (char c : text) played += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // One row more than the pane has: the newline after the last row would otherwise scroll the
  // first row away.
  ScreenEmulator screen(cols_, rows_ + 1);
  screen.feed(played);
  return screen;
}

std::string TmuxPane::show(const std::string& format) {
  std::string out = tmux("display -p -t s " + shell_quoted(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

int TmuxPane::shell_pid() { return std::atoi(show("#{pane_pid}").c_str()); }

bool wait_until(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // A last try, for a condition that came true during the final sleep.
  return done();
}

}  // namespace e2e
