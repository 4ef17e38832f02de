// SPDX-License-Identifier: MIT
#include "terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "system/program_exit.h"
#include "system/signals.h"
#include "system/write_all.h"

namespace platform {

namespace {

// How long the rest of an escape sequence may take before a lone Esc is
// taken as the Esc key.
constexpr int kEscapeWaitMs = 100;

}  // namespace

TerminalBackend::TerminalBackend(const TerminalCaps& caps, GlyphSet glyphs,
                                 const ScreenModel& screen, int in_fd, int out_fd)
    : caps_(caps),
      screen_(screen),
      glyphs_(glyphs),
      renderer_(caps, glyphs),
      decoder_(caps.keys),
      in_fd_(in_fd),
      out_fd_(out_fd) {
  in_is_terminal_ = ::isatty(in_fd_) && ::tcgetattr(in_fd_, &original_) == 0;
  raw_ = original_;
  // Keys one by one without echo; Ctrl-C, Ctrl-\ and Ctrl-Z still signal.
  // Enter arrives as CR, and Ctrl-S / Ctrl-Q / Ctrl-V are ordinary bytes.
  raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  // The cursor was made visible on entry and stays so.
  restore_bytes_ = caps_.attributes_off + caps_.keypad_off + caps_.alt_screen_off;
}

TerminalBackend::~TerminalBackend() { finish(); }

void TerminalBackend::enter() {
  install_signal_handlers(true);
  take_size();
  show();
}

void TerminalBackend::finish() {
  if (finished_) return;
  finished_ = true;
  if (!shown_) return;
  if (caps_.alt_screen_on.empty() && !renderer_.too_small()) {
    flush();
    restore();
  } else {
    // The alternate screen (or the notice of a terminal too small) is not
    // brought up to date just before it goes; the text left behind sets
    // its own attributes and ends them.
    const std::string left = screen_in_colour(caps_, screen_, glyphs_);
    restore(left.empty());
    write_out(left);
  }
}

void TerminalBackend::show() {
  if (shown_) return;
  // Settings that cannot be changed need no restoring.
  if (in_is_terminal_ && !set_terminal_mode(in_fd_, raw_)) in_is_terminal_ = false;
  arm_crash_restore(out_fd_, restore_bytes_, in_is_terminal_ ? in_fd_ : -1, original_);
  shown_ = true;
  write_out(caps_.alt_screen_on + caps_.keypad_on + caps_.cursor_shown);
  renderer_.forget();
}

void TerminalBackend::restore(bool attributes_off) {
  if (!shown_) return;
  shown_ = false;
  disarm_crash_restore();
  if (caps_.alt_screen_on.empty())
    write_out(renderer_.leave_below() + caps_.keypad_off);  // attributes off first
  else
    write_out(attributes_off ? restore_bytes_ : caps_.keypad_off + caps_.alt_screen_off);
  if (in_is_terminal_) set_terminal_mode(in_fd_, original_);
}

void TerminalBackend::take_size() {
  winsize size{};
  if (::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    renderer_.set_terminal_size(size.ws_col, size.ws_row);
  renderer_.forget();
}

void TerminalBackend::serve_signals() {
  if (int sig = pending_termination()) throw ProgramExit{128 + sig};
  if (take_stop_request()) {
    restore();
    stop_process();
    take_continued();
    show();
    take_size();
  }
  if (take_continued() && shown_) {
    // Stopped from outside and resumed: whoever had the terminal meanwhile
    // may have changed its settings and its screen.
    shown_ = false;
    show();
    take_size();
  }
  if (take_resize()) take_size();
}

void TerminalBackend::flush() {
  if (!shown_ || dead_) return;
  const std::string bytes = renderer_.update(screen_);
  write_out(bytes);
  if (!bytes.empty() && caps_.alt_screen_on.empty()) {
    // A crash leaves this screen too, with the cursor on the line below.
    FrameRenderer leaving = renderer_;
    arm_crash_restore(out_fd_, leaving.leave_below() + caps_.keypad_off,
                      in_is_terminal_ ? in_fd_ : -1, original_);
  }
}

void TerminalBackend::write_out(const std::string& bytes) {
  if (!dead_ && !write_all(out_fd_, bytes.data(), bytes.size())) dead_ = true;
}

bool TerminalBackend::wait_for_input(int timeout_ms, int wake_fd, bool* woke) {
  pollfd fds[3] = {{in_fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
  // A descriptor of -1 is left out by poll itself.
  const nfds_t count = wake_fd >= 0 ? 3 : (fds[1].fd >= 0 ? 2 : 1);
  int ready = ::poll(fds, count, timeout_ms);
  if (ready == 0) return false;
  if (ready < 0) {
    if (errno != EINTR && errno != EAGAIN) dead_ = true;
    return true;
  }
  if (count == 3 && fds[2].revents != 0 && woke != nullptr) *woke = true;
  if (count >= 2 && fds[1].fd >= 0 && fds[1].revents != 0) drain_signal_wakes();
  if (fds[0].revents != 0) {
    unsigned char bytes[64];
    ssize_t n = ::read(in_fd_, bytes, sizeof bytes);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The keys have ended. When they came from the terminal itself (end
      // of file or EIO after a hangup), the terminal is gone for good;
      // keys from a file or a pipe end with the terminal still there.
      input_ended_ = true;
      if (in_is_terminal_) dead_ = true;
    }
  }
  return true;
}

int TerminalBackend::read_key() { return read_key_or_wake(-1, -1); }

int TerminalBackend::read_key_or_wake(int wake_fd, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    serve_signals();
    if (decoder_.has_code()) {
      const int code = decoder_.take_code();
      const bool scan_code = scan_code_next_;
      scan_code_next_ = code == 0 && !scan_code;
      if (!scan_code && code == kRepaintKey) {
        renderer_.forget();
        flush();
        continue;
      }
      if (renderer_.too_small()) {
        // Typed at a screen nobody sees, but for the way out.
        if (!scan_code && (code == 'Q' || code == 'q')) throw ProgramExit{0};
        continue;
      }
      return code;
    }
    if (dead_ || input_ended_) {
      decoder_.expire();  // a lone Esc at the end is still a key
      if (decoder_.has_code()) continue;
      return kEndOfInput;
    }
    flush();
    // A key begun is read to its end before anything else is looked at.
    if (decoder_.waiting()) {
      if (!wait_for_input(kEscapeWaitMs)) decoder_.expire();
      continue;
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return kNoKey;
      wait = static_cast<int>(left.count());
    }
    bool woke = false;
    if (!wait_for_input(wait, wake_fd, &woke)) return kNoKey;
    if (woke && !decoder_.has_code()) return kNoKey;
  }
}

void TerminalBackend::wait_ms(int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    serve_signals();
    flush();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return;
    pollfd wake{signal_wake_fd(), POLLIN, 0};
    if (::poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(left.count())) > 0)
      drain_signal_wakes();
  }
}

}  // namespace platform
