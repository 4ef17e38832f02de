// SPDX-License-Identifier: MIT
#include "system/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "system/write_all.h"

namespace platform {

namespace {

// Written by the handlers and read by every thread (a range's stream looks
// once a block): lock-free, so that a handler may touch them.
using SignalFlag = std::atomic<int>;
static_assert(SignalFlag::is_always_lock_free, "a handler may only touch lock-free atomics");

SignalFlag termination_signal{0};
SignalFlag stop_requested{0};
SignalFlag continued{0};
SignalFlag resized{0};
int wake_pipe[2] = {-1, -1};
bool installed = false;

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction previous_crash_action[sizeof kCrashSignals / sizeof kCrashSignals[0]];

// The crash restore, in static storage so that the handler needs no heap.
SignalFlag crash_restore_armed{0};
int crash_out_fd = -1;
int crash_settings_fd = -1;
termios crash_settings;
char crash_bytes[512];
std::size_t crash_length = 0;

void wake() {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void on_termination(int sig) {
  int none = 0;
  termination_signal.compare_exchange_strong(none, sig);
  wake();
}
void on_stop(int) {
  stop_requested = 1;
  wake();
}
void on_continue(int) {
  continued = 1;
  wake();
}
void on_resize(int) {
  resized = 1;
  wake();
}

void on_crash(int sig) {
  if (crash_restore_armed.exchange(0) != 0) {
    write_all(crash_out_fd, crash_bytes, crash_length);
    if (crash_settings_fd >= 0) set_terminal_mode(crash_settings_fd, crash_settings);
  }
  for (std::size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
    if (kCrashSignals[i] == sig) ::sigaction(sig, &previous_crash_action[i], nullptr);
  // Delivered once this handler returns, to the previous disposition.
  ::raise(sig);
}

// A handler that cannot be installed leaves the signal's default, which
// would not restore the terminal: said once, before the screen is entered.
void report_unhandled(int sig) {
  std::fprintf(stderr, "kestravo: cannot catch signal %d: %s\n", sig, std::strerror(errno));
}

void handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait returns at once
  if (::sigaction(sig, &action, nullptr) != 0) report_unhandled(sig);
}

bool take(SignalFlag& flag) {
  return flag.load(std::memory_order_relaxed) != 0 && flag.exchange(0) != 0;
}

}  // namespace

bool set_terminal_mode(int fd, const termios& settings) {
  int result;
  do {
    result = ::tcsetattr(fd, TCSANOW, &settings);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void install_signal_handlers(bool job_control) {
  if (installed) return;
  installed = true;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) handle(sig, on_termination);
  if (job_control) {
    handle(SIGTSTP, on_stop);
    handle(SIGCONT, on_continue);
    handle(SIGWINCH, on_resize);
  }
  for (std::size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
    struct sigaction action {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    if (::sigaction(kCrashSignals[i], &action, &previous_crash_action[i]) != 0) {
      report_unhandled(kCrashSignals[i]);
      previous_crash_action[i] = {};
      previous_crash_action[i].sa_handler = SIG_DFL;
    }
  }
}

int signal_wake_fd() { return wake_pipe[0]; }

void drain_signal_wakes() {
  char buf[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

int pending_termination() { return termination_signal.load(std::memory_order_relaxed); }
bool job_control_pending() {
  return stop_requested.load(std::memory_order_relaxed) != 0 ||
         continued.load(std::memory_order_relaxed) != 0 ||
         resized.load(std::memory_order_relaxed) != 0;
}
bool take_stop_request() { return take(stop_requested); }
bool take_continued() { return take(continued); }
bool take_resize() { return take(resized); }

void stop_process() {
  struct sigaction ours {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // Without the default in place, raising would only note one more stop request.
  if (::sigaction(SIGTSTP, &fallback, &ours) != 0) return;
  ::raise(SIGTSTP);  // the process stops here until SIGCONT
  if (::sigaction(SIGTSTP, &ours, nullptr) != 0) report_unhandled(SIGTSTP);
}

void arm_crash_restore(int out_fd, const std::string& bytes, int settings_fd,
                       const termios& settings) {
  crash_restore_armed = 0;
  crash_out_fd = out_fd;
  crash_settings_fd = settings_fd;
  crash_settings = settings;
  crash_length = bytes.size() < sizeof crash_bytes ? bytes.size() : sizeof crash_bytes;
  std::memcpy(crash_bytes, bytes.data(), crash_length);
  crash_restore_armed = 1;
}

void disarm_crash_restore() { crash_restore_armed = 0; }

}  // namespace platform
