// SPDX-License-Identifier: MIT
// Turns the bytes a terminal sends into the program's key codes. A typed
// character is its byte; a cursor or function key becomes 0 and then its PC
// scan code. An escape sequence that is no known key is swallowed whole, so
// its bytes are never taken for command letters. Esc alone is 27 once the
// bytes after it have failed to come (expire()).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "terminal/terminal_caps.h"

namespace platform {

// The sequences common terminals send for cursor and function keys, for
// use beside what terminfo knows.
const std::vector<KeySequence>& common_key_sequences();

class KeyDecoder {
 public:
  // `keys` first (terminfo's), then the common sequences it lacks.
  explicit KeyDecoder(const std::vector<KeySequence>& keys);

  void feed(unsigned char byte);
  // No byte came within the wait for the rest of a sequence.
  void expire();
  // Part of an escape sequence is held: wait a little for the rest.
  bool waiting() const { return !held_.empty(); }

  bool has_code() const { return !codes_.empty(); }
  int take_code();

 private:
  // What the held bytes are: a key, the start of a key, or neither.
  enum class Match { kNone, kPrefix, kKey, kKeyAndPrefix };
  Match match(int& scan_code) const;
  // The held bytes form a whole escape sequence by the terminal's grammar.
  bool complete_sequence() const;
  void emit_key(int scan_code);

  std::vector<KeySequence> keys_;
  std::string held_;
  std::deque<int> codes_;
};

}  // namespace platform
