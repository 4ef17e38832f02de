// SPDX-License-Identifier: MIT
#include "log/net_struct.h"

#include <cstring>

namespace kestravo {

void blank_log_rec(net_struct& r) {
  r.node = 0;
  r.tofrom = 0;
  r.sent = r.rcvd = 0;
  r.sent_not_tallied = r.rcvd_not_tallied = false;
  r.compression = r.totalmsg = r.totalk = 0;
  r.localmsg = r.localk = 0;
  r.numnodes = r.filesgot = r.errorsgot = r.dupesgot = r.subsgot = 0;
  r.connected = false;
  r.date[0] = r.time[0] = r.network[0] = r.connstr[0] = r.used[0] = '\0';
}

void copy_text(char* dst, std::size_t capacity, const char* src) {
  // No more of src is looked at than the field can hold.
  copy_text_prefix(dst, capacity, src, capacity == 0 ? 0 : strnlen(src, capacity - 1));
}

void copy_text_prefix(char* dst, std::size_t capacity, const char* src, std::size_t n) {
  if (capacity == 0) return;
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace kestravo
