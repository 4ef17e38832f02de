// SPDX-License-Identifier: MIT
#include "log/splitter.h"

namespace kestravo {

// Cuts a text in place, with rest_ carrying the position from one step to the next.
char* Splitter::next(const Delimiters& delims) {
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
    // The next step starts on the terminator and returns nullptr.
    rest_ = reinterpret_cast<char*>(p);
  }
  return start;
}

char* Splitter::piece(int n, const Delimiters& delims) {
  char* p = nullptr;
  // For "a b" cut at blanks, piece 3 is nullptr, not "b".
  for (int i = 0; i < n; ++i) p = next(delims);
  return p;
}

}  // namespace kestravo
