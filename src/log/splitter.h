// Cuts pieces out of a text step by step. Each step names its own delimiter
// set; delimiters before a piece are passed over, so a piece is never empty.
// The delimiter that ends a piece is overwritten with the terminator, so once
// a text has been split, later tests of it see only up to the end of the
// first piece taken.
#pragma once

namespace kestravo {

class Splitter {
 public:
  explicit Splitter(char* text) : rest_(text) {}

  // The next piece, ended by any character of `delims`; nullptr when the
  // text has no more pieces (and for every later step).
  char* next(const char* delims);

  // Takes steps 1 to n, each with `delims`, and returns piece n (or nullptr).
  char* piece(int n, const char* delims);

 private:
  char* rest_;
};

// The empty text for a missing piece.
inline const char* or_empty(const char* piece) { return piece ? piece : ""; }

}  // namespace kestravo
