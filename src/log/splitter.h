// SPDX-License-Identifier: MIT
// Cuts pieces out of a text step by step. Each step names its own delimiter
// set; delimiters before a piece are passed over, so a piece is never empty.
// The delimiter that ends a piece is overwritten with the terminator, so once
// a text has been split, later tests of it see only up to the end of the
// first piece taken.
#pragma once

#include <array>
#include <cstddef>

namespace kestravo {

// A set of delimiter characters as a table of all byte values. The
// terminator always belongs to it, so that a piece also ends at the end of
// the text. Built at compile time for the sets the rules name.
class Delimiters {
 public:
  // Not explicit: a literal may stand for its set where no named one is kept.
  constexpr Delimiters(const char* chars) : table_{} {
    table_[0] = true;
    for (const char* c = chars; *c != '\0'; ++c) table_[static_cast<unsigned char>(*c)] = true;
  }
  constexpr bool has(unsigned char c) const { return table_[c]; }

 private:
  std::array<bool, 256> table_;
};

// Inline: the rules split every line of a log.
class Splitter {
 public:
  explicit Splitter(char* text) : rest_(text) {}

  // The next piece, ended by any character of `delims`; nullptr when the
  // text has no more pieces (and for every later step).
  char* next(const Delimiters& delims) {
    if (rest_ == nullptr) return nullptr;
    auto* p = reinterpret_cast<unsigned char*>(rest_);
    while (*p != '\0' && delims.has(*p)) ++p;
    if (*p == '\0') {
      rest_ = nullptr;
      return nullptr;
    }
    char* start = reinterpret_cast<char*>(p);
    while (!delims.has(*p)) ++p;
    if (*p != '\0') {
      *p = '\0';
      rest_ = reinterpret_cast<char*>(p + 1);
    } else {
      rest_ = reinterpret_cast<char*>(p);
    }
    return start;
  }

  // Takes steps 1 to n, each with `delims`, and returns piece n (or nullptr).
  char* piece(int n, const Delimiters& delims) {
    char* p = nullptr;
    for (int i = 0; i < n; ++i) p = next(delims);
    return p;
  }

 private:
  char* rest_;
};

// The pieces a Splitter would cut out of the `length` characters at text
// (which hold no zero byte), found without writing into the text: each
// piece is the characters from `begin` up to `end`, where the Splitter
// would write its terminator. A missing piece has a null begin.
struct Piece {
  const char* begin = nullptr;
  const char* end = nullptr;
};

class PieceReader {
 public:
  PieceReader(const char* text, std::size_t length) : rest_(text), end_(text + length) {}

  Piece next(const Delimiters& delims) {
    const char* p = rest_;
    while (p != end_ && delims.has(static_cast<unsigned char>(*p))) ++p;
    if (p == end_) {
      rest_ = end_;
      return {};
    }
    const char* start = p;
    while (p != end_ && !delims.has(static_cast<unsigned char>(*p))) ++p;
    rest_ = p == end_ ? p : p + 1;
    return {start, p};
  }

  // Steps 1 to n, each with `delims`: piece n.
  Piece piece(int n, const Delimiters& delims) {
    Piece p;
    for (int i = 0; i < n; ++i) p = next(delims);
    return p;
  }

 private:
  const char* rest_;
  const char* end_;
};

// The empty text for a missing piece.
inline const char* or_empty(const char* piece) { return piece ? piece : ""; }

}  // namespace kestravo
