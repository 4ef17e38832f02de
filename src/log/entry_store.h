// SPDX-License-Identifier: MIT
// Storing into the current entry: texts cut to their field, and the arrays
// of the record filled only up to their capacities (further items dropped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "log/net_struct.h"

namespace kestravo {

// Appends src to the text in dst (a field of `capacity` bytes), cut so that
// the field keeps at most capacity - 1 characters.
void append_text(char* dst, std::size_t capacity, const char* src);

// Texts appended one after another to a field of `capacity` bytes (at
// least 1), which is cut to capacity - 1 characters; the end is kept, so
// that no append looks for it again.
class TextAppender {
 public:
  TextAppender(char* dst, std::size_t capacity) : dst_(dst), room_(capacity - 1) { dst_[0] = '\0'; }
  void add(const char* src) {
    const std::size_t n = strnlen(src, room_);
    std::memcpy(dst_, src, n);
    dst_ += n;
    room_ -= n;
    *dst_ = '\0';
  }

 private:
  char* dst_;
  std::size_t room_;
};

// A text that keeps all of src but its last `drop` characters; empty when
// src is shorter.
void copy_text_less(char* dst, std::size_t capacity, const char* src, std::size_t drop);

constexpr std::size_t kDetailTextSize = 81;  // errormsg and subreqs fields

// A new, empty error text at index errorsgot (which grows by one), or
// nullptr when all 50 are taken: the text is then dropped. Inline, as the
// next one: the rules store into almost every entry.
inline char* new_error_text(net_struct& r) {
  if (r.errorsgot >= kMaxErrors) return nullptr;
  char* text = r.errormsg[r.errorsgot++];
  text[0] = '\0';
  return text;
}

// A node statistics entry, dropped when all 20 are taken.
inline void add_node_statistics(net_struct& r, std::uint16_t node, std::int32_t messages,
                                std::int32_t size) {
  if (r.numnodes >= kMaxNodes) return;
  const int i = r.numnodes++;
  r.nodes[i] = node;
  r.nodemsg[i] = messages;
  r.nodek[i] = size;
}

}  // namespace kestravo
