// SPDX-License-Identifier: MIT
#include "terminal/transcript.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "system/program_exit.h"
#include "system/signals.h"
#include "system/standard_streams.h"

namespace platform {

namespace {

// A cell holding 0 counts as blank like a space; a row of only these gives an empty string.
std::string row_glyphs(const ScreenModel& screen, int row, GlyphSet glyphs) {
  int last = kColumns;
  while (last > 0 && (screen.at(last, row).ch == ' ' || screen.at(last, row).ch == 0)) --last;
  std::string out;
  for (int col = 1; col <= last; ++col) append_glyph(out, screen.at(col, row).ch, glyphs);
  return out;
}

}  // namespace

std::string transcript_page(const ScreenModel& screen, GlyphSet glyphs) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    out += row_glyphs(screen, row, glyphs);
    out += '\n';
  }
  out += "\f\n";
  return out;
}

bool write_all(int fd, const std::string& bytes) { return write_all(fd, bytes.data(), bytes.size()); }

bool TranscriptKeys::write_page() {
  if (write_all(out_fd_, transcript_page(screen_, glyphs_))) return true;
  note_standard_output_failure(errno);
  return false;
}

bool TranscriptKeys::fill() {
  for (;;) {
    // Looked at on every round, before poll can block: a signal that cuts poll short or wakes it
    // is acted on here, SIGTERM (15) as exit status 143.
    if (int sig = pending_termination()) throw ProgramExit{128 + sig};
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (count == 2 && fds[1].revents != 0) drain_signal_wakes();
    // A hang-up or an error sets revents too, so the read below runs and reports the end or the
    // failure.
    if (fds[0].revents == 0) continue;
    ssize_t n = ::read(in_fd_, buf_, sizeof buf_);
    if (n > 0) {
      len_ = static_cast<std::size_t>(n);
      pos_ = 0;
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false;
  }
}

int TranscriptKeys::read_key() {
  for (;;) {
    // Nobody can see the screens any more: stop rather than read on.
    if (!write_page()) throw ProgramExit{1};
    // Bytes left from an earlier read are used before any new wait. Once input has ended, later
    // calls still write the page but read no more.
    if (pos_ == len_ && (ended_ || !fill())) {
      ended_ = true;
      return kEndOfInput;
    }
    const int code = buf_[pos_++];
    const bool scan_code = scan_code_next_;
    // The byte after a 0 is a scan code whatever it is, even another 0 or kRepaintKey: in 0, 0, 65
    // the third byte is an ordinary key again.
    scan_code_next_ = code == 0 && !scan_code;
    if (scan_code || code != kRepaintKey) return code;
  }
}

KeysWithoutEcho::KeysWithoutEcho(int fd) : fd_(fd) {
  if (!::isatty(fd_) || ::tcgetattr(fd_, &original_) != 0) return;
  termios quiet = original_;
  // Ctrl-C, Ctrl-\ and Ctrl-Z still signal.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  // Armed before the mode changes, so that a crash right after the change still brings the echo
  // back.
  arm_crash_restore(-1, std::string(), fd_, original_);
  set_ = set_terminal_mode(fd_, quiet);
  if (!set_) disarm_crash_restore();
}

KeysWithoutEcho::~KeysWithoutEcho() {
  if (!set_) return;
  disarm_crash_restore();
  set_terminal_mode(fd_, original_);
}

}  // namespace platform
