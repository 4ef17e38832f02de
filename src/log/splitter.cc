#include "log/splitter.h"

#include <cstring>

namespace kestravo {

char* Splitter::next(const char* delims) {
  if (rest_ == nullptr) return nullptr;
  char* start = rest_ + std::strspn(rest_, delims);
  if (*start == '\0') {
    rest_ = nullptr;
    return nullptr;
  }
  char* end = start + std::strcspn(start, delims);
  if (*end != '\0') {
    *end = '\0';
    rest_ = end + 1;
  } else {
    rest_ = end;
  }
  return start;
}

char* Splitter::piece(int n, const char* delims) {
  char* p = nullptr;
  for (int i = 0; i < n; ++i) p = next(delims);
  return p;
}

}  // namespace kestravo
