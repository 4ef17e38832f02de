// SPDX-License-Identifier: MIT
#include "console/console.h"
#include "log/call_direction.h"
#include "log/net_struct.h"
#include "screens/screens.h"
#include "screens/summary_rows.h"

namespace kestravo {

void display_entry(const ScreenView& view) {
  if (view.totals_view) {
    display_entry1(view.totals, view.lognum);
    return;
  }
  // This test must come before the first use of view.entry, which has no meaning when the log is
  // empty.
  if (!view.has_entries) {
    // Nothing to analyse: the heading names the log only.
    prf("\006fAnalysis of NETDAT%d.LOG:\n\n", view.lognum);
    prf("\006cThis log holds no entries.\n");
    return;
  }
  prf("\006fAnalysis of NETDAT%d.LOG entry number %d:\n\n", view.lognum, view.entrynum + 1);
  const net_struct& net_log = view.entry;
  const unsigned node = net_log.node;
  switch (call_direction(net_log.tofrom)) {
    case CallDirection::to:
      // An octal escape takes at most three digits, so "\0067" is the byte 6 followed by the
      // colour character '7'. A hexadecimal escape would also swallow a following 7, b or c.
      prf("   \006bTo  \0067: \0067@\006c%u \0067(\006b%s\0067)\n", node, net_log.network);
      break;
    case CallDirection::from:
      prf("   \006bFrom\0067: \0067@\006c%u \0067(\006b%s\0067)\n", node, net_log.network);
      break;
    case CallDirection::none: break;  // no direction: the lines below move up one row
  }
  prf("   \006bDate\0067: \006c%s\n", net_log.date);
  prf("   \006bTime\0067: \006c%s\n", net_log.time);
  prf("   \006bConnection\0067: \006c%s\n", net_log.connstr);
  prf("   \006bProtocol Used\0067: \006c%s\n", net_log.used);
  nl();
  // The compression figure is always passed here, even when it is zero, so the block keeps its
  // Compression row.
  write_amount_rows({net_log.sent, net_log.rcvd, net_log.compression, net_log.totalmsg,
                     net_log.totalk, net_log.localmsg, net_log.localk});
}

}  // namespace kestravo
