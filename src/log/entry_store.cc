// SPDX-License-Identifier: MIT
#include "log/entry_store.h"

#include <cstring>

#include "log/net_struct.h"

namespace kestravo {

void append_text(char* dst, std::size_t capacity, const char* src) {
  std::size_t used = std::strlen(dst);
  if (used + 1 >= capacity) return;
  copy_text(dst + used, capacity - used, src);
}

void copy_text_less(char* dst, std::size_t capacity, const char* src, std::size_t drop) {
  std::size_t n = std::strlen(src);
  copy_text_prefix(dst, capacity, src, n > drop ? n - drop : 0);
}

char* new_error_text(net_struct& r) {
  if (r.errorsgot >= kMaxErrors) return nullptr;
  char* text = r.errormsg[r.errorsgot++];
  text[0] = '\0';
  return text;
}

void add_node_statistics(net_struct& r, std::uint16_t node, std::int32_t messages,
                         std::int32_t size) {
  if (r.numnodes >= kMaxNodes) return;
  int i = r.numnodes++;
  r.nodes[i] = node;
  r.nodemsg[i] = messages;
  r.nodek[i] = size;
}

}  // namespace kestravo
