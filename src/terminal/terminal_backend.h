// SPDX-License-Identifier: MIT
// The program on a real terminal: the screen model drawn over terminfo, keys
// read in raw mode and decoded, the pause, suspend and resume, resizes and
// the signals that end the program. The terminal is brought up to date
// whenever the program waits, and is restored exactly once, whichever way
// the program ends, with the last screen left on it once.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "system/cp437.h"
#include "system/delay.h"
#include "terminal/frame_renderer.h"
#include "terminal/key_decoder.h"
#include "terminal/key_source.h"
#include "terminal/screen_model.h"
#include "terminal/terminal_caps.h"

namespace platform {

class TerminalBackend : public KeySource, public Delay {
 public:
  // in_fd and out_fd lead to the terminal (they may be the same).
  TerminalBackend(const TerminalCaps& caps, GlyphSet glyphs, const ScreenModel& screen,
                  int in_fd, int out_fd);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Raw-ish input, the alternate screen, keypad keys; installs the signal
  // handlers. The first update repaints everything.
  void enter();
  // Restores the terminal and leaves the last screen on it once, then the
  // cursor on the line below: with an alternate screen, the screen is left
  // and the model written out in its colours; without one, the terminal
  // is brought up to date. Later calls do nothing.
  void finish();

  // KeySource: a key code, or kEndOfInput when the key input has ended or
  // the terminal is gone. Ctrl-L repaints the terminal and is no key. Keys
  // typed while the terminal is too small for the screen are discarded,
  // but Q there throws ProgramExit{0}. A signal that ends the program
  // throws ProgramExit{128 + n}.
  int read_key() override;
  // KeySource: the same wait, given up for kNoKey after timeout_ms or once
  // wake_fd is readable; a key begun is still read to its end.
  int read_key_or_wake(int wake_fd, int timeout_ms) override;
  bool wakes() const override { return true; }
  bool ends_reply(int code) const override { return code == '\r'; }
  // Delay: the terminal is brought up to date, then the wait; signals are
  // served meanwhile.
  void wait_ms(int ms) override;
  // Delay: the terminal is brought up to date now, after a stop, resume or
  // resize noted meanwhile is served (long work calls it as soon as one is).
  void present() override {
    serve_signals();
    flush();
  }

 private:
  void flush();
  void write_out(const std::string& bytes);
  void serve_signals();
  void take_size();
  void show();     // terminal settings and screen modes for the program
  // Back to the settings and screen the program found, attributes off
  // unless the caller writes what ends them; on a terminal without an
  // alternate screen the cursor goes below what is shown.
  void restore(bool attributes_off = true);
  // Waits for input or a signal, at most timeout_ms (-1: no limit); feeds
  // what came into the decoder. Returns false on the timeout.
  // With wake_fd (not -1), *woke is set when it is readable.
  bool wait_for_input(int timeout_ms, int wake_fd = -1, bool* woke = nullptr);

  const TerminalCaps& caps_;
  const ScreenModel& screen_;
  GlyphSet glyphs_;
  FrameRenderer renderer_;
  KeyDecoder decoder_;
  int in_fd_;
  int out_fd_;
  bool in_is_terminal_ = false;
  termios original_{};
  termios raw_{};
  std::string restore_bytes_;
  bool shown_ = false;     // the program's screen modes are in force
  bool finished_ = false;
  bool dead_ = false;      // the terminal went away: nothing more is written
  bool input_ended_ = false;  // no more keys, the terminal is still there
  bool scan_code_next_ = false;  // the code after a 0 is a scan code
};

}  // namespace platform
