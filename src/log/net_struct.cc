// SPDX-License-Identifier: MIT
#include "log/net_struct.h"

namespace kestravo {

void blank_log_rec(net_struct& r) {
  r.node = 0;
  r.tofrom = 0;
  r.sent = r.rcvd = 0;
  r.sent_not_tallied = r.rcvd_not_tallied = false;
  r.compression = r.totalmsg = r.totalk = 0;
  r.localmsg = r.localk = 0;
  // Rules append at these counts and stop at their limits, so a count left over would keep old
  // entries and could turn new ones away.
  r.numnodes = r.filesgot = r.errorsgot = r.dupesgot = r.subsgot = 0;
  r.connected = false;
  // A terminator in the first byte empties each text; the bytes after it stay.
  r.date[0] = r.time[0] = r.network[0] = r.connstr[0] = r.used[0] = '\0';
}

}  // namespace kestravo
