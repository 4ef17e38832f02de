// SPDX-License-Identifier: MIT
#include "log/entry_store.h"

#include <cstring>

#include "log/net_struct.h"

namespace kestravo {

void append_text(char* dst, std::size_t capacity, const char* src) {
  std::size_t used = std::strlen(dst);
  // With one byte or none left nothing is added; past here capacity - used is at least 2.
  if (used + 1 >= capacity) return;
  copy_text(dst + used, capacity - used, src);
}

void copy_text_less(char* dst, std::size_t capacity, const char* src, std::size_t drop) {
  std::size_t n = std::strlen(src);
  // The sizes are unsigned, so 3 - 5 would wrap; the test copies 0 characters instead.
  copy_text_prefix(dst, capacity, src, n > drop ? n - drop : 0);
}

}  // namespace kestravo
