// SPDX-License-Identifier: MIT
// Where keys come from: the terminal, standard input, or a test script.
#pragma once

namespace platform {

// read_key() result when the input has ended (or the terminal went away).
constexpr int kEndOfInput = -1;
// read_key_or_wake() result when it gave up waiting before a key came.
constexpr int kNoKey = -2;
// Ctrl-L: the key sources repaint on it and never hand it on as a key.
constexpr int kRepaintKey = 0x0C;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for one key code: a typed character is its byte; a cursor or
  // function key arrives as 0 and then, at the next call, its PC scan code.
  // Before it waits, the source brings its display up to date.
  virtual int read_key() = 0;
  // The same wait, given up after timeout_ms (-1: never) or once wake_fd
  // (-1: none) is readable, with kNoKey. A source that keeps no clock (a
  // script of keys) waits for its next key, so what it gives stays the same
  // from run to run.
  virtual bool wakes() const { return false; }  // read_key_or_wake can give up
  virtual int read_key_or_wake(int wake_fd, int timeout_ms) {
    (void)wake_fd;
    (void)timeout_ms;
    return read_key();
  }
  // The reply-line reader's Enter: true for the codes that end a reply.
  // Text from standard input ends its lines with a line feed; a terminal's
  // Enter sends a carriage return, and its Ctrl-J is a byte like others.
  virtual bool ends_reply(int code) const { return code == '\r' || code == '\n'; }
};

}  // namespace platform
