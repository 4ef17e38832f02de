#include "log/entry_store.h"

#include <cstring>

#include "log/net_struct.h"

namespace kestravo {

void append_text(char* dst, std::size_t capacity, const char* src) {
  std::size_t used = std::strlen(dst);
  if (used + 1 >= capacity) return;
  copy_text(dst + used, capacity - used, src);
}

void copy_text_prefix(char* dst, std::size_t capacity, const char* src, std::size_t n) {
  if (capacity == 0) return;
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

void copy_text_less(char* dst, std::size_t capacity, const char* src, std::size_t drop) {
  std::size_t n = std::strlen(src);
  copy_text_prefix(dst, capacity, src, n > drop ? n - drop : 0);
}

char* new_error_text() {
  if (net_log.errorsgot >= kMaxErrors) return nullptr;
  char* text = net_log.errormsg[net_log.errorsgot++];
  text[0] = '\0';
  return text;
}

void add_node_statistics(std::uint16_t node, std::int16_t messages, std::int16_t size) {
  if (net_log.numnodes >= kMaxNodes) return;
  int i = net_log.numnodes++;
  net_log.nodes[i] = node;
  net_log.nodemsg[i] = messages;
  net_log.nodek[i] = size;
}

}  // namespace kestravo
