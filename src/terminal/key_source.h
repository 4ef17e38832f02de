// SPDX-License-Identifier: MIT
// Where keys come from: the terminal, standard input, or a test script.
#pragma once

namespace platform {

// read_key() result when the input has ended (or the terminal went away).
constexpr int kEndOfInput = -1;
// Ctrl-L: the key sources repaint on it and never hand it on as a key.
constexpr int kRepaintKey = 0x0C;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for one key code: a typed character is its byte; a cursor or
  // function key arrives as 0 and then, at the next call, its PC scan code.
  // Before it waits, the source brings its display up to date.
  virtual int read_key() = 0;
  // The reply-line reader's Enter: true for the codes that end a reply.
  // Text from standard input ends its lines with a line feed; a terminal's
  // Enter sends a carriage return, and its Ctrl-J is a byte like others.
  virtual bool ends_reply(int code) const { return code == '\r' || code == '\n'; }
};

}  // namespace platform
